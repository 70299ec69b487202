#pragma once

#include <QString>

namespace Platform {

// One line of plain text to the system log. The text is never used as a format.
class Log {
public:
    virtual ~Log() = default;
    virtual void line(const QString &text) = 0;

    // The process-wide system log (syslog).
    static Log &system();
};

class SystemLog final : public Log {
public:
    void line(const QString &text) override;
};

} // namespace Platform
