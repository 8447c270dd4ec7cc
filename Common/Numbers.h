#pragma once

#include <concepts>
#include <type_traits>

namespace common::numbers {

// x modulo n in 0 … n−1 for n > 0, negative x included (C++ % keeps the sign of x). No
// intermediate sum, so it cannot overflow.
template <std::integral T>
constexpr T wrapped(T x, std::type_identity_t<T> n) {
    const T r = x % n;
    return r < 0 ? r + n : r;
}

} // namespace common::numbers
