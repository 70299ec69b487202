#pragma once

// The quick JSON readers of the usage file, the limits file, the unsent rows and the server's row
// pages, each beside the QJsonDocument decoder it stands in for, on the same bytes. Shared by the
// reader tests and the fuzz harnesses.

#include "account/AccountError.h"
#include "account/SupabaseRemote.h"
#include "sync/RowsText.h"
#include "tracking/LimitSettings.h"
#include "tracking/UsageFile.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace ReaderPairs {

enum class Agreement {
    declined, // the quick reader left the bytes to QJsonDocument
    same,     // it took them, and read them as QJsonDocument does
    different // it took them otherwise: a fault
};

// The columns the row pages are read with.
inline const QStringList columns = {QStringLiteral("date"), QStringLiteral("deleted_at"), QStringLiteral("status"),
                                    QStringLiteral("title")};

inline std::optional<QList<Sync::RemoteRow>> documentRows(const QByteArray &body)
{
    try {
        return Account::SupabaseRemote::decodeRowsFromDocument(body, columns);
    } catch (const Account::Failure &) {
        return std::nullopt;
    }
}

inline std::optional<Sync::UnsentFile> documentUnsent(const QByteArray &text)
{
    Sync::Result<Sync::UnsentFile> read = Sync::readUnsentFileDocument(text);
    return read ? std::optional(std::move(read).value()) : std::nullopt;
}

template <typename T>
Agreement compare(const std::optional<T> &quick, const std::optional<T> &document)
{
    if (!quick)
        return Agreement::declined;
    return quick == document ? Agreement::same : Agreement::different;
}

inline Agreement usage(const QByteArray &text)
{
    return compare(Tracking::readUsageQuickly(text), Tracking::readUsageDocument(text));
}
inline Agreement limits(const QByteArray &text)
{
    return compare(Tracking::LimitSettings::fromJsonQuickly(text), Tracking::LimitSettings::fromJsonDocument(text));
}
inline Agreement unsent(const QByteArray &text)
{
    return compare(Sync::readUnsentFileQuickly(text), documentUnsent(text));
}
inline Agreement rows(const QByteArray &text)
{
    return compare(Account::SupabaseRemote::decodeRowsQuickly(text, columns), documentRows(text));
}

// The pair of the kind named "usage", "limits", "unsent" or "rows".
inline Agreement agreement(const QString &kind, const QByteArray &text)
{
    if (kind == QLatin1String("usage"))
        return usage(text);
    if (kind == QLatin1String("limits"))
        return limits(text);
    if (kind == QLatin1String("unsent"))
        return unsent(text);
    return rows(text);
}

} // namespace ReaderPairs
