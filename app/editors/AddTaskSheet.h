#pragma once

#include "app/state/ViewTypes.h"

#include <QDialog>
#include <QPointer>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QAbstractButton;
class QComboBox;
class QLineEdit;
class QPushButton;
class QVariantAnimation;
class QWidget;

namespace Plenwick {

class Model;
class SymbolLine;

// The quick sheet that adds a task to the sample data (used while no account is signed in): what
// to do, for which project and, optionally, a slot today, with a line that says at once whether
// the slot is free.
class AddTaskSheet : public QDialog {
    Q_OBJECT
public:
    static const QStringList &projects();     // "Mac app", "Client work", "Meetings", "Personal"
    static QList<double> starts();            // 14:30 to 17:30 in steps of 15 minutes
    static QList<double> lengths();           // 15, 30, 45, 60 and 90 minutes

    // The first block of plan, in its stored order, that overlaps [start, start + length).
    // Touching the slot at either end is no overlap; breaks count.
    static std::optional<PlanBlock> overlap(const QList<PlanBlock> &plan, double start, double length);
    // The line under the slot: "15:30 to 16:00 is free" or "Overlaps with <title>, <from> to <to>".
    static QString slotText(const std::optional<PlanBlock> &overlapping, double start, double length);

    AddTaskSheet(Model &model, QWidget *window);

    QLineEdit &titleField() const { return *m_title; }
    QComboBox &projectChoice() const { return *m_project; }
    QAbstractButton &timedToggle() const { return *m_timed; }
    QComboBox &startChoice() const { return *m_start; }
    QComboBox &lengthChoice() const { return *m_length; }
    QPushButton &addButton() const { return *m_add; }
    QPushButton &cancelButton() const { return *m_cancel; }
    QString slotLine() const;
    bool slotFree() const;

    // "Add Task": the task, then (when timed) its block in today's plan; then the sheet closes.
    void add();

private:
    QString project() const;
    double start() const;
    double length() const;
    void refreshSlot();
    void showSlot(bool shown);
    void fitHeight();

    Model &m_model;
    QLineEdit *m_title = nullptr;
    QComboBox *m_project = nullptr;
    QAbstractButton *m_timed = nullptr;
    QComboBox *m_start = nullptr;
    QComboBox *m_length = nullptr;
    QWidget *m_slotRows = nullptr;
    SymbolLine *m_slotLine = nullptr;
    QPushButton *m_add = nullptr;
    QPushButton *m_cancel = nullptr;
    QPointer<QVariantAnimation> m_fold;
};

} // namespace Plenwick
