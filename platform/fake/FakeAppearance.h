#pragma once

#include "platform/Appearance.h"

namespace Platform {

// Appearance preferences the test sets; set() announces the change.
class FakeAppearance final : public Appearance {
public:
    std::optional<bool> prefersDark() const override { return dark; }
    bool reduceMotion() const override { return reduce; }
    void set(std::optional<bool> prefersDark, bool reduceMotion = false)
    {
        dark = prefersDark;
        reduce = reduceMotion;
        Q_EMIT changed();
    }

    std::optional<bool> dark;
    bool reduce = false;
};

} // namespace Platform
