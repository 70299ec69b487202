/*
 * Serves the configuration values compiled into the program as macros, through one shared
 * instance.
 */
#include "platform/BundleInfo.h"

#include "platform/BuildSettings.h"

namespace Platform {

BundleInfo &BundleInfo::main()
{
    static BuildBundleInfo info;
    return info;
}

std::optional<QString> BuildBundleInfo::value(const QString &key) const
{
    QString v;
    if (key == QLatin1String("SupabaseURL"))
        v = QString::fromUtf8(PLENWICK_BUILD_SUPABASE_URL);
    else if (key == QLatin1String("SupabaseKey"))
        v = QString::fromUtf8(PLENWICK_BUILD_SUPABASE_KEY);
    // Trimmed before the emptiness test, so a value of only spaces is absent, like an unknown key.
    v = v.trimmed();
    if (v.isEmpty())
        return std::nullopt;
    return v;
}

} // namespace Platform
