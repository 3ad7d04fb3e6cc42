#pragma once
// Counted shared and exclusive access to a value, for one thread: any number
// of shared holders or one exclusive holder. A conflicting access is a broken
// invariant and a fatal error naming the value. Nothing is locked.

#include <cstdint>
#include <string_view>
#include <utility>

#include <orvane_core/panic.hpp>

namespace orvane::datapack {

template <typename T> class Counted;

// Shared access to a Counted value, released when the guard goes.
template <typename T> class SharedAccess {
public:
    SharedAccess(SharedAccess&& other) noexcept : owner_(std::exchange(other.owner_, nullptr)) {}
    SharedAccess& operator=(SharedAccess&&) = delete;
    ~SharedAccess() {
        if (owner_) --owner_->count_;
    }

    const T& operator*() const { return owner_->value_; }
    const T* operator->() const { return &owner_->value_; }

private:
    friend class Counted<T>;
    explicit SharedAccess(const Counted<T>* owner) : owner_(owner) {}
    const Counted<T>* owner_;
};

// Exclusive access to a Counted value, released when the guard goes.
template <typename T> class ExclusiveAccess {
public:
    ExclusiveAccess(ExclusiveAccess&& other) noexcept
        : owner_(std::exchange(other.owner_, nullptr)) {}
    ExclusiveAccess& operator=(ExclusiveAccess&&) = delete;
    ~ExclusiveAccess() {
        if (owner_) owner_->count_ = 0;
    }

    T& operator*() const { return owner_->value_; }
    T* operator->() const { return &owner_->value_; }

private:
    friend class Counted<T>;
    explicit ExclusiveAccess(Counted<T>* owner) : owner_(owner) {}
    Counted<T>* owner_;
};

template <typename T> class Counted {
public:
    // `name` is shown in the fatal error of a conflicting access; it must
    // outlive the value (a literal).
    explicit Counted(std::string_view name, T value = T{})
        : value_(std::move(value)), name_(name) {}
    Counted(const Counted&) = delete;
    Counted& operator=(const Counted&) = delete;

    SharedAccess<T> shared() const {
        if (count_ < 0) ORVANE_PANIC("{} is already borrowed exclusively.", name_);
        ++count_;
        return SharedAccess<T>(this);
    }

    ExclusiveAccess<T> exclusive() {
        if (count_ < 0) ORVANE_PANIC("{} is already borrowed exclusively.", name_);
        if (count_ > 0) ORVANE_PANIC("{} is already borrowed.", name_);
        count_ = -1;
        return ExclusiveAccess<T>(this);
    }

    bool is_borrowed() const { return count_ != 0; }

private:
    friend class SharedAccess<T>;
    friend class ExclusiveAccess<T>;

    T value_;
    std::string_view name_;
    // Shared holders when positive, -1 while held exclusively.
    mutable std::int64_t count_ = 0;
};

} // namespace orvane::datapack
