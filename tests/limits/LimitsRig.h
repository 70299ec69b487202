/*
 * Sets up what a limits view needs on disk and in memory, then builds views on it. Applications go
 * into the fake desktop entries, use is written to a usage file that a new tracker is opened on,
 * and settings go through the limits object. The tracker's check callback leads back to that same
 * limits object, so use and limits meet there. Replace the tracker before making a view, because a
 * view is given the tracker that exists at that moment. Settings can be read back from the file to
 * see what was really written.
 */
#pragma once

#include "rigs/ViewRig.h"

#include "app/limits/LimitsView.h"
#include "app/look/Fonts.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>

#include <memory>

// A view rig with the limits screen's inputs: installed applications with small icons of their
// own, today's use in the tracker's live store and settings in the limits file.
struct LimitsRig : ViewRig {
    using ViewRig::ViewRig;

    Tracking::Instant now() const { return Tracking::Instant::fromDateTime(fakes.clock.now()); }

    // An installed application; with a colour it gets an icon file of that colour.
    void install(const QString &id, const QString &name, QColor icon = {}, bool noDisplay = false)
    {
        Platform::DesktopEntry e;
        e.id = id;
        e.name = name;
        e.noDisplay = noDisplay;
        // A default QColor is invalid, so an entry installed without a colour keeps an empty icon
        // and no file is written.
        if (icon.isValid()) {
            const QString path = dir.filePath(QStringLiteral("icons/") + id + QStringLiteral(".png"));
            // The id becomes part of the file name, and QImage::save() does not create missing
            // folders.
            QDir().mkpath(QFileInfo(path).absolutePath());
            QImage image(64, 64, QImage::Format_ARGB32);
            // A new QImage holds uninitialised pixels, so the margin around the rounded square
            // must be cleared first.
            image.fill(Qt::transparent);
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(icon);
            p.drawRoundedRect(QRectF(4, 4, 56, 56), 14, 14);
            p.setBrush(QColor(255, 255, 255, 200));
            p.drawEllipse(QRectF(20, 20, 24, 24));
            // The painter has to let go of the image before it is saved.
            p.end();
            image.save(path);
            e.icon = path;
        }
        fakes.desktopEntries.list.append(e);
    }

    // Replaces the tracker with one whose store holds these seconds today, per app (spread over the
    // morning's hours), and the given apps as counted.
    void useToday(const QList<std::pair<QString, qint64>> &seconds, const QList<Tracking::AppRecord> &counted = {})
    {
        Tracking::UsageStore store;
        store.apps = counted;
        // The key comes from the fake clock and the same zone the tracker gets below, so both
        // agree on which day is today.
        const QString day = Tracking::UsageStore::dayKey(now(), calendar.zone());
        for (const auto &[id, total] : seconds) {
            Tracking::HourList hours(24, 0);
            qint64 rest = total;
            // Fills the hours from 8 to 13 with at most 3600 seconds each. 2120 seconds all land
            // in hour 8; 25000 seconds fill six hours with 21600 and leave 3400.
            for (int h = 8; h < 14 && rest > 0; ++h) {
                hours[h] = std::min<qint64>(rest, 3600);
                rest -= hours[h];
            }
            // Whatever is left goes into hour 14 without a cap, so the hours still add up to the
            // total.
            if (rest > 0)
                hours[14] += rest;
            store.days[day].insert(id, hours);
            // A record passed in counted keeps its name; an app without one gets its id as its
            // name, and no id is added twice.
            if (std::none_of(store.apps.cbegin(), store.apps.cend(), [&](const Tracking::AppRecord &a) { return a.id == id; }))
                store.apps.append({id, id});
        }
        Plenwick::Tracker::Options options;
        options.file = dir.filePath(QStringLiteral("Plenwick/usage.json"));
        options.calendar = calendar.zone();
        // The callback captures the rig and looks up limits on each call, so the rig must outlive
        // the tracker.
        options.check = [this](Tracking::Instant t, Plenwick::Tracker &tr) { limits->check(t, tr); };
        // The file must be in place before the tracker is constructed with its path; a failed save
        // aborts the test run.
        if (const auto error = store.save(options.file))
            qFatal("usage not saved: %s", qPrintable(*error));
        // The old model is dropped before the tracker is replaced, and made again once the new
        // tracker has its snapshot.
        model.reset();
        tracker = std::make_unique<Plenwick::Tracker>(fakes.services(), options);
        tracker->setSnapshot(tracker->store());
        makeModel();
    }

    // Changes a copy of the current settings and hands it back whole, so fields the callback
    // leaves alone keep their values.
    void set(const std::function<void(Tracking::LimitSettings &)> &change)
    {
        Tracking::LimitSettings s = limits->settings();
        change(s);
        limits->setSettings(s);
    }

    // Gives the raw bytes on disk, or an empty array when the file cannot be opened.
    QByteArray limitsFile() const
    {
        QFile f(limits->file());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Parses the file instead of asking the limits object. Content that does not parse gives
    // default settings, so compare limitsFile() to tell the two apart.
    Tracking::LimitSettings saved() const
    {
        return Tracking::LimitSettings::fromJson(limitsFile()).value_or(Tracking::LimitSettings{});
    }

    std::unique_ptr<Plenwick::LimitsView> makeView(QSize size = {1100, 900})
    {
        auto view = std::make_unique<Plenwick::LimitsView>(*limits, *tracker, fakes.clock, calendar, fakes.desktopEntries);
        view->setFont(Plenwick::Fonts::detail()); // as the shell sets it
        view->resize(size);
        return view;
    }

    // The screenshots' desktop: a handful of applications, today's use, two focus and two bedtime apps.
    void fixture()
    {
        install(QStringLiteral("org.mozilla.firefox"), QStringLiteral("Firefox"), QColor(0xE66000));
        install(QStringLiteral("com.slack.Slack"), QStringLiteral("Slack"), QColor(0x4A154B));
        install(QStringLiteral("org.gnome.Nautilus"), QStringLiteral("Files"), QColor(0x3584E4));
        install(QStringLiteral("com.valvesoftware.Steam"), QStringLiteral("Steam"), QColor(0x1B2838));
        install(QStringLiteral("org.telegram.desktop"), QStringLiteral("Telegram"), QColor(0x2AABEE));
        install(QStringLiteral("org.gnome.Calculator"), QStringLiteral("Calculator"), QColor(0x77767B));
        install(QStringLiteral("com.spotify.Client"), QStringLiteral("Spotify"), QColor(0x1DB954));
        install(QStringLiteral("org.example.Hidden"), QStringLiteral("Hidden helper"), {}, true);
        // Chess Titans is counted but has neither use today nor a desktop entry.
        useToday({{QStringLiteral("org.mozilla.firefox"), 35 * 60 + 20},
                  {QStringLiteral("com.slack.Slack"), 31 * 60},
                  {QStringLiteral("org.gnome.Nautilus"), 12 * 60}},
                 {{QStringLiteral("org.example.Game"), QStringLiteral("Chess Titans")}});
        set([](Tracking::LimitSettings &s) {
            s.focusApps = {{QStringLiteral("com.slack.Slack"), QStringLiteral("Slack")},
                           {QStringLiteral("org.telegram.desktop"), QStringLiteral("Telegram")}};
            s.limits = {{QStringLiteral("org.mozilla.firefox"), QStringLiteral("Firefox"), 60, false},
                        {QStringLiteral("com.slack.Slack"), QStringLiteral("Slack"), 30, true},
                        {QStringLiteral("org.gnome.Nautilus"), QStringLiteral("Files"), 120, true}};
            s.bedtimeOn = true;
            // Old Game appears only here: it is not installed and has no use, so the settings
            // alone supply its name.
            s.bedtimeApps = {{QStringLiteral("com.valvesoftware.Steam"), QStringLiteral("Steam")},
                             {QStringLiteral("org.example.Gone"), QStringLiteral("Old Game")}};
        });
    }
};
