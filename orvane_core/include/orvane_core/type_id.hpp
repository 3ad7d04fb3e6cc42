#pragma once
// Compile-time type identity: a fixed 64-bit number and the full type name
// per C++ type, taken from the compiler's function signature text. No RTTI and
// no string compares at run time: the id is a constant folded at each use.

#include <cstdint>
#include <string_view>

namespace orvane {

using TypeId = std::uint64_t;

namespace detail {

template <typename T>
constexpr std::string_view signature() {
    return __PRETTY_FUNCTION__;
}

constexpr std::string_view extract_type_name(std::string_view sig) {
    // g++/clang: "... signature() [with T = NAME; ...]" or "[T = NAME]".
    const auto start = sig.find("T = ") + 4;
    auto end = sig.find(';', start);
    if (end == std::string_view::npos) end = sig.rfind(']');
    return sig.substr(start, end - start);
}

constexpr std::uint64_t fnv1a64(std::string_view text) {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ull;
    }
    return hash;
}

} // namespace detail

// The full, namespace-qualified name of T, e.g. "zandrel::components::Position".
template <typename T>
constexpr std::string_view type_name() {
    return detail::extract_type_name(detail::signature<T>());
}

template <typename T>
constexpr TypeId type_id() {
    constexpr TypeId id = detail::fnv1a64(type_name<T>());
    return id;
}

} // namespace orvane
