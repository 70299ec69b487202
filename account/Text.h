#pragma once

#include "account/TextOrder.h"

#include <QString>
#include <QStringView>

#include <optional>

namespace Account {

// Trims spaces of any width and tabs from both ends, but not line breaks.
QString trimBlanks(const QString &text);

// A whole base-10 number: an optional sign, then digits only (no blanks), inside the 64-bit range.
std::optional<qint64> wholeNumber(QStringView text);

} // namespace Account
