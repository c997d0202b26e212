// Included ahead of every web source: what the web toolchain's libc++ (emscripten 3.1.6) lacks of
// the C++20 library the code uses, in the form the standard gives it.
#pragma once

#include <cstring>
#include <type_traits>
#include <version>

#if !defined(__cpp_lib_bit_cast)
namespace std {
template <class To, class From>
requires(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> &&
         is_trivially_copyable_v<From>) To bit_cast(const From& from)
noexcept {
    To to;
    std::memcpy(&to, &from, sizeof(To));
    return to;
}
}  // namespace std
#endif
