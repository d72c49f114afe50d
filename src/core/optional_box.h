#pragma once

#include <memory>
#include <optional>
#include <utility>

namespace verdany {

// An optional value kept on the heap: one pointer wide while absent. For the members of an internode that
// only some habits use (ivy, rosette leaves and rings): every plant keeps several copies of tens of
// thousands of nodes, and the nodes of the other habits should not pay for room they never fill.
//
// It reads and writes as `std::optional<T>` does, and copies are deep, so a node stays a plain value.
template <class T>
class OptionalBox {
public:
    using value_type = T;

    OptionalBox() = default;
    OptionalBox(std::nullopt_t) {}
    OptionalBox(const T& value) : value_(std::make_unique<T>(value)) {}
    OptionalBox(T&& value) : value_(std::make_unique<T>(std::move(value))) {}
    OptionalBox(const std::optional<T>& value) {
        if (value) value_ = std::make_unique<T>(*value);
    }
    OptionalBox(const OptionalBox& other) {
        if (other.value_) value_ = std::make_unique<T>(*other.value_);
    }
    OptionalBox(OptionalBox&& other) noexcept = default;
    ~OptionalBox() = default;

    OptionalBox& operator=(const OptionalBox& other) {
        if (this == &other) return *this;
        if (!other.value_) {
            value_.reset();
        } else if (value_) {
            *value_ = *other.value_;
        } else {
            value_ = std::make_unique<T>(*other.value_);
        }
        return *this;
    }
    OptionalBox& operator=(OptionalBox&& other) noexcept = default;
    OptionalBox& operator=(std::nullopt_t) {
        value_.reset();
        return *this;
    }
    OptionalBox& operator=(const T& value) {
        if (value_) {
            *value_ = value;
        } else {
            value_ = std::make_unique<T>(value);
        }
        return *this;
    }
    OptionalBox& operator=(T&& value) {
        if (value_) {
            *value_ = std::move(value);
        } else {
            value_ = std::make_unique<T>(std::move(value));
        }
        return *this;
    }
    OptionalBox& operator=(const std::optional<T>& value) {
        if (value) return *this = *value;
        value_.reset();
        return *this;
    }

    bool has_value() const { return value_ != nullptr; }
    explicit operator bool() const { return has_value(); }

    T& operator*() { return *value_; }
    const T& operator*() const { return *value_; }
    T* operator->() { return value_.get(); }
    const T* operator->() const { return value_.get(); }

    T& value() {
        if (!value_) throw std::bad_optional_access();
        return *value_;
    }
    const T& value() const {
        if (!value_) throw std::bad_optional_access();
        return *value_;
    }
    template <class U>
    T value_or(U&& fallback) const {
        return value_ ? *value_ : static_cast<T>(std::forward<U>(fallback));
    }

    template <class... A>
    T& emplace(A&&... args) {
        value_ = std::make_unique<T>(std::forward<A>(args)...);
        return *value_;
    }
    void reset() { value_.reset(); }

    operator std::optional<T>() const { return value_ ? std::optional<T>(*value_) : std::nullopt; }

    friend bool operator==(const OptionalBox& a, const OptionalBox& b) {
        if (!a.value_ || !b.value_) return !a.value_ && !b.value_;
        return *a.value_ == *b.value_;
    }
    friend bool operator==(const OptionalBox& a, std::nullopt_t) { return !a.value_; }
    friend bool operator==(const OptionalBox& a, const T& b) { return a.value_ && *a.value_ == b; }

private:
    std::unique_ptr<T> value_;
};

}  // namespace verdany
