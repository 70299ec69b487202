/*
 * Builds the sorted list of apps that a limit can apply to, and paints app icons. installedApps
 * merges desktop entries with tracked records by id, drops the ids that Tracking::canBlock refuses
 * and orders the rest by name. paintInstalledIcon looks an icon up on each call and falls back to
 * a placeholder symbol; InstalledIcon wraps it in a fixed-size widget that takes neither focus nor
 * mouse events.
 */
#include "app/shared/InstalledApps.h"

#include "app/look/EntryIcon.h"
#include "app/look/Palette.h"
#include "app/look/Symbols.h"
#include "app/look/Widgets.h"
#include "platform/DesktopEntries.h"
#include "tracking/Verdict.h"

#include <QCollator>
#include <QHash>
#include <QPainter>

#include <algorithm>

namespace Plenwick {

QList<Tracking::LimitedApp> installedApps(Platform::DesktopEntries &entries,
                                          const QList<Tracking::AppRecord> &tracked, const QLocale &locale)
{
    entries.invalidate();
    QHash<QString, QString> names; // id -> name; an id occurs once
    const QList<Platform::DesktopEntry> list = entries.entries();
    names.reserve(list.size() + tracked.size());
    for (const Platform::DesktopEntry &e : list)
        if (!e.noDisplay)
            names.insert(e.id, e.name);
    // Desktop entries went in first, so their names win and a record only fills an id still
    // absent. An entry marked noDisplay was not inserted, so a tracked app with that id is still
    // listed, under its recorded name.
    for (const Tracking::AppRecord &app : tracked)
        if (!names.contains(app.id))
            names.insert(app.id, app.name);

    QList<Tracking::LimitedApp> apps;
    apps.reserve(names.size());
    for (auto it = names.cbegin(); it != names.cend(); ++it)
        if (Tracking::canBlock(it.key()))
            apps.append({it.key(), it.value()});

    // Qt compares plain code points under the C locale (case and all, numbers as text); the root
    // rules, which English uses, sort as a file browser does.
    QCollator collator(locale.language() == QLocale::C ? QLocale(QLocale::English) : locale);
    // Digit runs compare as numbers, which puts "App 2" before "App 10".
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Sort keys once per name rather than comparing through the collator n log n times;
    // equal names fall back to the id so the order never depends on the hash.
    struct Keyed {
        QCollatorSortKey key;
        // Position in apps, which must not be reordered or changed until the sorted copy is made.
        qsizetype index;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(size_t(apps.size()));
    for (qsizetype i = 0; i < apps.size(); ++i)
        keyed.push_back({collator.sortKey(apps.at(i).name), i});
    // Case is ignored, so "Mail" and "mail" compare equal and their ids decide. As ids are unique
    // here, no two elements tie.
    std::sort(keyed.begin(), keyed.end(), [&](const Keyed &a, const Keyed &b) {
        const int c = a.key.compare(b.key);
        if (c != 0)
            return c < 0;
        return apps.at(a.index).id < apps.at(b.index).id;
    });
    QList<Tracking::LimitedApp> sorted;
    sorted.reserve(apps.size());
    for (const Keyed &k : keyed)
        sorted.append(apps.at(k.index));
    return sorted;
}

void paintInstalledIcon(QPainter &painter, const QRectF &rect, const QString &id, Platform::DesktopEntries &entries)
{
    if (const std::optional<QIcon> icon = entryIcon(id, entries)) {
        // The pixmap is requested in logical size plus the device ratio, so a 32 px icon at ratio
        // 2 can hold 64 pixels a side. That is why the source rectangle below uses pixmap.size()
        // while the target stays logical. A painter without a device counts as ratio 1.
        const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
        const QPixmap pixmap = icon->pixmap(rect.size().toSize(), dpr);
        // An icon can exist and still yield no pixmap; that case falls through to the dashed
        // placeholder as well.
        if (!pixmap.isNull()) {
            painter.save();
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawPixmap(rect, pixmap, QRectF(QPointF(0, 0), pixmap.size()));
            painter.restore();
            return;
        }
    }
    Symbols::paint(painter, rect, QStringLiteral("app.dashed"), Palette::secondary());
}

InstalledIcon::InstalledIcon(const QString &id, double size, Platform::DesktopEntries &entries, QWidget *parent)
    : QWidget(parent), m_id(id), m_size(size), m_entries(entries)
{
    // sizeHint reads m_size, which the initialiser list has already set.
    setFixedSize(sizeHint());
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hideFromAccessibility(this);
}

void InstalledIcon::setId(const QString &id)
{
    if (id == m_id)
        return;
    m_id = id;
    // The size does not depend on the id, so a repaint is enough and no new layout is needed.
    update();
}

QSize InstalledIcon::sizeHint() const { return QSize(qRound(m_size), qRound(m_size)); }

bool InstalledIcon::found() const
{
    const std::optional<QIcon> icon = entryIcon(m_id, m_entries);
    // Checks for a usable pixmap as the painter does, since an icon that renders nothing would
    // show the placeholder.
    return icon && !icon->pixmap(sizeHint()).isNull();
}

void InstalledIcon::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintInstalledIcon(painter, QRectF(rect()), m_id, m_entries);
}

} // namespace Plenwick
