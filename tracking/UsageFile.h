#pragma once

#include "tracking/UsageStore.h"

#include "platform/Files.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace Json {
class Text;
} // namespace Json

namespace Tracking {

// Writes the usage file. It keeps the text of every day it wrote, together with a copy of that
// day's data (shared, so it costs nothing while the day is unchanged), and the text of every span:
// a later save encodes only the days that changed since, in practice today, and the spans that are
// new or grew. The file is rewritten from the first byte that changed (see Platform::FileRewriter).
// The text is always the one a full encoding of the store gives, byte for byte.
class UsageWriter {
public:
    // The whole file's text; absent when an instant has no JSON form (infinite or undefined).
    std::optional<QByteArray> encode(const UsageStore &store);
    // Writes the file in one step, as UsageStore::save() does.
    std::optional<QString> save(const UsageStore &store, const QString &path);

private:
    bool update(const UsageStore &store);
    bool updateSpans(const UsageStore &store);
    void appendDay(Json::Text &out, const QString &key, const DayApps &apps, bool last);

    struct WrittenDay {
        QString key;
        DayApps apps;
        qsizetype end = 0; // where its text ends in m_days
    };
    QList<AppRecord> m_apps; // what m_head was written from
    bool m_headWritten = false;
    QByteArray m_head;       // {"apps":[...],"days":{
    QByteArray m_days;       // "<day>":{...},"<day>":{...}
    QList<WrittenDay> m_written;
    // Each list of the day written last, with its text.
    struct WrittenList {
        QString app;
        HourList hours;
        QByteArray text;
    };
    QList<WrittenList> m_lists;
    QList<Span> m_spans;     // what m_spanTexts were written from
    QList<QByteArray> m_spanTexts; // {"app":...,"start":...,"end":...} of each
    QByteArray m_tail;       // },"spans":[...]}
    // Leading bytes the text shares with the one of the last save.
    qsizetype m_sharedSinceSave = 0;
    Platform::FileRewriter m_file;
};

// The two readers of UsageStore::fromJson(), which takes the first that gives a store: the
// quick one, absent where it declines (see json/JsonRead.h), and the one of the whole rule set
// through QJsonDocument, absent where the bytes do not decode.
std::optional<UsageStore> readUsageQuickly(const QByteArray &bytes);
std::optional<UsageStore> readUsageDocument(const QByteArray &bytes);

} // namespace Tracking
