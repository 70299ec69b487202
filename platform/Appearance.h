#pragma once

#include <QObject>

#include <optional>

namespace Platform {

// The desktop's appearance preferences.
class Appearance : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // True for a dark preference, false for light, absent when the desktop states none.
    virtual std::optional<bool> prefersDark() const = 0;
    // Whether the desktop asks applications to keep animation to a minimum.
    virtual bool reduceMotion() const = 0;

Q_SIGNALS:
    // Either preference changed.
    void changed();
};

} // namespace Platform
