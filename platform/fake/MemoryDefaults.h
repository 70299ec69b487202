/*
 * Holds the defaults in a public map, so a test can seed values and inspect what was stored
 * without a file.
 */
#pragma once

#include "platform/UserDefaults.h"

#include <QMap>

namespace Platform {

// User defaults kept in a map.
class MemoryDefaults final : public UserDefaults {
public:
    std::optional<QString> string(const QString &key) const override
    {
        // Checked first because value() gives an invalid QVariant for a missing key, which
        // toString() would turn into an empty string that looks stored.
        if (!values.contains(key))
            return std::nullopt;
        return values.value(key).toString();
    }
    std::optional<bool> boolean(const QString &key) const override
    {
        if (!values.contains(key))
            return std::nullopt;
        // Converts whatever type is in the map: a seeded string "false" reads as false, "yes" as
        // true.
        return values.value(key).toBool();
    }
    std::optional<QByteArray> data(const QString &key) const override
    {
        if (!values.contains(key))
            return std::nullopt;
        return values.value(key).toByteArray();
    }
    void setString(const QString &key, const QString &value) override { values.insert(key, value); }
    void setBool(const QString &key, bool value) override { values.insert(key, value); }
    void setData(const QString &key, const QByteArray &value) override { values.insert(key, value); }
    void remove(const QString &key) override { values.remove(key); }

    QMap<QString, QVariant> values;
};

} // namespace Platform
