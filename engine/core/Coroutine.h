// The coroutine library under one name: <coroutine> where the standard library has it, else the
// <experimental/coroutine> of older libc++ (the web build's toolchain). Nothing else includes
// either header.
#pragma once

#if __has_include(<coroutine>)
#include <coroutine>
namespace hf::coro {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace hf::coro
#elif __has_include(<experimental/coroutine>)
#include <experimental/coroutine>
namespace hf::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace hf::coro
#else
#error "the standard library has no coroutine header"
#endif
