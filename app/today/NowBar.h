#pragma once

#include "app/look/Card.h"
#include "app/state/ViewTypes.h"

#include <QUuid>

#include <optional>

class QPushButton;

namespace Plenwick {

class CappedLabel;
class ProgressLine;
class Model;
class TintLabel;

// The first card of the day view: what the plan says for this minute. A running block is named
// with its time left, a progress bar and, unless it is a break, "Mark Done"; otherwise the next
// block and when it starts, or that the rest of the day is free.
class NowBar : public Card {
    Q_OBJECT
public:
    explicit NowBar(Model &model, QWidget *parent = nullptr);

    double now() const { return m_now; }
    void setNow(double now);
    // The button's action: the block at the minute of the clock's present moment is ticked or
    // unticked (nothing when none runs by then).
    void markDone();

    // What is shown, for tests.
    QString caption() const;
    QString headline() const;
    QString detail() const;
    bool isStruck() const;
    // The progress bar's value, absent while it is hidden.
    std::optional<double> progress() const;
    // The "Mark Done" / "Done" button, absent while it is hidden.
    QPushButton *button() const;

    struct Shown {
        QUuid current;
        QUuid next;
        double minutes = 0; // left in the current block or until the next, as shown (whole)
        friend bool operator==(const Shown &, const Shown &) = default;
    };

private:
    void refresh();

    Model &m_model;
    double m_now = 0;
    std::optional<Shown> m_shown; // what the texts show
    TintLabel *m_caption;
    CappedLabel *m_headline;
    TintLabel *m_detail;
    QWidget *m_progressRow;
    ProgressLine *m_progress;
    QPushButton *m_button;
};

} // namespace Plenwick
