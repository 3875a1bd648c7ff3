#pragma once

#include <cstdint>
#include <utility>

namespace schemagen {

// A descriptor of POSIX or a handle of Windows, closed when the object goes.
class SystemHandle {
public:
    static constexpr std::intptr_t kNone = -1;

    SystemHandle() = default;
    explicit SystemHandle(std::intptr_t value) : value_(value) {}
    ~SystemHandle() { Reset(); }
    SystemHandle(SystemHandle&& other) noexcept : value_(std::exchange(other.value_, kNone)) {}
    SystemHandle& operator=(SystemHandle&& other) noexcept {
        if (this != &other) {
            Reset();
            value_ = std::exchange(other.value_, kNone);
        }
        return *this;
    }
    SystemHandle(const SystemHandle&) = delete;
    SystemHandle& operator=(const SystemHandle&) = delete;

    std::intptr_t Get() const { return value_; }
    explicit operator bool() const { return value_ != kNone; }
    // Closes what is held, unchecked.
    void Reset();

private:
    std::intptr_t value_ = kNone;
};

}  // namespace schemagen
