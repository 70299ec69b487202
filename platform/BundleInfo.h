#pragma once

#include <QString>

#include <optional>

namespace Platform {

// The build's own information keys ("SupabaseURL", "SupabaseKey").
class BundleInfo {
public:
    virtual ~BundleInfo() = default;
    // The value of a key; absent when the build has no such key or it is empty.
    virtual std::optional<QString> value(const QString &key) const = 0;

    // The values this build was configured with (from .env).
    static BundleInfo &main();
};

class BuildBundleInfo final : public BundleInfo {
public:
    std::optional<QString> value(const QString &key) const override;
};

} // namespace Platform
