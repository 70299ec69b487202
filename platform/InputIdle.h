#pragma once

namespace Platform {

// Seconds since the user last touched the keyboard or the pointer.
class InputIdle {
public:
    virtual ~InputIdle() = default;
    // 0 when the system cannot tell.
    virtual double secondsSinceLastInput() = 0;
};

} // namespace Platform
