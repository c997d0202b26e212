// Names for an enumeration's values in scene files and the dump: specialise EnumNames<E> with
// kNamed = true and a names() table. Kept apart from the registry so a header that declares an
// enumeration needs no JSON.
#pragma once

namespace hf {

template <class E>
struct EnumNames {
    static constexpr bool kNamed = false;
};

}  // namespace hf
