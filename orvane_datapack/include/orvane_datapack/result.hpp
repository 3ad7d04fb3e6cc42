#pragma once
// A value or an error, the return type of every operation of this library that
// can fail. Reading the value of an error result (or the error of a value) is a
// broken invariant and a fatal error.
//
//     Result<DataId, DataError> r = store.find_id("common", "objects.png");
//     if (!r) return fail(r.error());
//     use(*r);

#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

#include <orvane_core/panic.hpp>

namespace orvane::datapack {

// Wraps an error so that it converts into any Result with that error type.
template <typename E> struct Failure { E error; };

template <typename E> Failure<std::decay_t<E>> fail(E&& error) {
    return {std::forward<E>(error)};
}

template <typename T, typename E> class [[nodiscard]] Result {
public:
    template <typename U = T>
    requires std::is_constructible_v<T, U&&> Result(U&& value)
        : state_(std::in_place_index<0>, std::forward<U>(value)) {}

    template <typename F>
    requires std::is_constructible_v<E, F&&> Result(Failure<F> failure)
        : state_(std::in_place_index<1>, std::move(failure.error)) {}

    bool has_value() const { return state_.index() == 0; }
    explicit operator bool() const { return has_value(); }

    T& value() & { return check_value(), std::get<0>(state_); }
    const T& value() const& { return check_value(), std::get<0>(state_); }
    T&& value() && { return check_value(), std::get<0>(std::move(state_)); }

    E& error() & { return check_error(), std::get<1>(state_); }
    const E& error() const& { return check_error(), std::get<1>(state_); }
    E&& error() && { return check_error(), std::get<1>(std::move(state_)); }

    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T&& operator*() && { return std::move(*this).value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

private:
    void check_value() const {
        if (!has_value()) ORVANE_PANIC("Tried to read the value of an error result.");
    }
    void check_error() const {
        if (has_value()) ORVANE_PANIC("Tried to read the error of a successful result.");
    }

    std::variant<T, E> state_;
};

// Success without a value, or an error.
template <typename E> class [[nodiscard]] Result<void, E> {
public:
    Result() = default;

    template <typename F>
    requires std::is_constructible_v<E, F&&> Result(Failure<F> failure)
        : error_(std::move(failure.error)) {}

    bool has_value() const { return !error_.has_value(); }
    explicit operator bool() const { return has_value(); }

    void value() const {
        if (error_) ORVANE_PANIC("Tried to read the value of an error result.");
    }

    E& error() & { return check_error(), *error_; }
    const E& error() const& { return check_error(), *error_; }
    E&& error() && { return check_error(), std::move(*error_); }

private:
    void check_error() const {
        if (!error_) ORVANE_PANIC("Tried to read the error of a successful result.");
    }

    std::optional<E> error_;
};

} // namespace orvane::datapack
