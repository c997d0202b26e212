// The hash the navigation cache names and checks its files by. Only engine/nav includes this.
#pragma once

#include <cstddef>
#include <cstdint>

namespace hf::nav {

// FNV-1a, 64 bit: stable across runs and machines of the same byte order.
class Fnv {
public:
    void bytes(const void* p, std::size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (std::size_t i = 0; i < n; ++i) {
            h_ ^= b[i];
            h_ *= 1099511628211ull;
        }
    }
    template <class T>
    void value(const T& v) {
        bytes(&v, sizeof v);
    }
    std::uint64_t get() const { return h_; }

private:
    std::uint64_t h_ = 14695981039346656037ull;
};

}  // namespace hf::nav
