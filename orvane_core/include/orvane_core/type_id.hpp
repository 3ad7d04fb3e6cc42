#pragma once
// Type identity without RTTI: a fixed 64-bit number and the full type name
// per C++ type. The name comes from the compiler's function signature text.
// The number is the address of an object that exists once per type in the
// whole program, so distinct types never share one, even when their names
// print the same (two files' "{anonymous}::Pos"); it is a link-time constant,
// so a lookup needs no string compare.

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

// One per type: an inline static member is a single object across all
// files, and a type of an anonymous namespace, which is a different type in
// every file, gets an object of its own in each.
template <typename T> struct TypeAnchor {
    static constexpr char object = 0;
};

} // namespace detail

// The full, namespace-qualified name of T, e.g. "zandrel::components::Position".
template <typename T>
constexpr std::string_view type_name() {
    return detail::extract_type_name(detail::signature<T>());
}

template <typename T>
TypeId type_id() {
    return static_cast<TypeId>(reinterpret_cast<std::uintptr_t>(&detail::TypeAnchor<T>::object));
}

} // namespace orvane
