#pragma once

#include <QDialog>
#include <QList>
#include <QString>

#include <functional>

class QLineEdit;
class QVBoxLayout;

namespace Plenwick {

class Model;

// The search and command palette: a query field over the commands and today's open tasks.
// Typing narrows the list, Return runs the first item, a click runs its own, Esc closes.
// Every item closes the sheet first and runs a quarter of a second later.
class SearchSheet : public QDialog {
    Q_OBJECT
public:
    struct Item {
        QString id;   // the title shown and matched against
        QString icon; // symbol name
        std::function<void()> run;
    };

    // How long after the sheet began to close the chosen item runs.
    static constexpr int runDelayMs = 250;

    SearchSheet(Model &model, QWidget *window);

    // The items for a query: the four commands, then "Mark done: " for each open task in the
    // model's order, kept when the title contains the query as typed (any case).
    static QList<Item> items(Model &model, const QString &text);

    QLineEdit &field() const { return *m_field; }
    // The titles of the rows shown.
    QStringList rows() const;

    // Return in the field: runs the first item of the current query, if any.
    void runFirst();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void runLater(const Item &item);
    void refill();

    Model &m_model;
    QLineEdit *m_field = nullptr;
    QVBoxLayout *m_list = nullptr;
    QList<Item> m_items;
};

} // namespace Plenwick
