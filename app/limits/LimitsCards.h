#pragma once

// The cards of the limits and focus screen, which the screen (LimitsView.cpp) lays out and shows:
// the focus-session card (FocusCard.cpp), the app-limits card with its rows (AppLimitsCard.cpp)
// and the bedtime card (BedtimeCard.cpp).

#include "app/limits/LimitsView.h"
#include "app/look/Card.h"
#include "app/look/Palette.h"
#include "app/look/TintLabel.h"
#include "app/look/Widgets.h"

#include <QLabel>
#include <QList>
#include <QPushButton>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>
#include <optional>

class QVBoxLayout;

namespace Plenwick {

class ProminentButton;
class SegmentedPicker;
class Switch;

namespace LimitsParts {

inline QLabel *headingLabel(const QString &text, const QFont &font, QWidget *parent)
{
    QLabel *label = plainLabel(text, parent);
    label->setFont(font);
    return label;
}

inline TintLabel *secondaryLabel(const QString &text, QWidget *parent, bool wrap = true)
{
    auto *label = new TintLabel(text, &Palette::secondary, parent);
    label->setWordWrap(wrap);
    return label;
}

// Only the sheet's default button answers Return.
inline QPushButton *plainButton(const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setAutoDefault(false);
    return button;
}

// ---- Focus-session card

class FocusCard final : public Card {
public:
    FocusCard(LimitsView &view, QWidget *parent);
    void show(const FocusCardState &s, qint64 length);

private:
    LimitsView &m_view;
    QWidget *m_idle;
    TintLabel *m_idleLine;
    SegmentedPicker *m_length;
    QPushButton *m_choose;
    ProminentButton *m_start;
    QWidget *m_running;
    QLabel *m_title;
    TintLabel *m_line;
    QList<QPushButton *> m_breaks;
    QPushButton *m_end;
    // What was shown last: the screen shows the card every second, mostly with the same.
    std::optional<std::pair<FocusCardState, qint64>> m_shown;
};

class LimitRow;

// ---- App-limits card

class LimitsCard final : public Card {
public:
    LimitsCard(LimitsView &view, QWidget *parent);
    void show(const QList<Tracking::AppLimit> &limits, const std::function<qint64(const QString &)> &used);

private:
    LimitsView &m_view;
    QWidget *m_empty;
    QVBoxLayout *m_rowLayout;
    QList<LimitRow *> m_rowWidgets;
    QStringList m_keys{QStringLiteral("\n")}; // never a real key list, so the first show builds
};

// ---- Bedtime card

class BedtimeCard final : public Card {
public:
    BedtimeCard(LimitsView &view, QWidget *parent);
    void show(const Tracking::LimitSettings &s);

private:
    LimitsView &m_view;
    Switch *m_toggle;
    QLabel *m_window;
    TintLabel *m_none;
    QVBoxLayout *m_apps;
    std::optional<QList<Tracking::LimitedApp>> m_shownApps;
    std::optional<std::pair<QString, QString>> m_shownWindow; // sleep and wake
};

} // namespace LimitsParts

} // namespace Plenwick
