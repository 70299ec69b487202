/*
 * Looks values up in a map; missing, empty and blank ones read as absent, and the rest come back
 * trimmed.
 */
#pragma once

#include "platform/BundleInfo.h"

#include <QMap>

namespace Platform {

class MemoryBundleInfo final : public BundleInfo {
public:
    std::optional<QString> value(const QString &key) const override
    {
        const QString v = values.value(key).trimmed();
        if (v.isEmpty())
            return std::nullopt;
        return v;
    }
    QMap<QString, QString> values;
};

} // namespace Platform
