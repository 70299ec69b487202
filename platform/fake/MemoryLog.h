#pragma once

#include "platform/Log.h"

#include <QStringList>

namespace Platform {

// Collects log lines for tests to read.
class MemoryLog final : public Log {
public:
    void line(const QString &text) override { lines.append(text); }
    QStringList lines;
};

} // namespace Platform
