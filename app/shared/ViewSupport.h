#pragma once

#include "account/Day.h"
#include "app/look/AppIcon.h"
#include "app/state/AccountStore.h"
#include "app/state/Model.h"
#include "app/state/ViewTypes.h"
#include "platform/Clock.h"

#include <QHash>
#include <QList>
#include <QUuid>
#include <QWidget>

namespace Plenwick {

// Whether an account is signed in: the store holds an email. Otherwise the model serves its
// sample data and the views show the sample texts and controls.
inline bool isSignedIn(const Model &model)
{
    return model.account() && model.account()->email().has_value();
}

// Whether a control draws its focus ring: it has the focus and the keyboard moved it there.
inline bool showsFocus(const QWidget *widget)
{
    return widget->hasFocus() && widget->window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

// Today's day text ("2024-05-01") on the model's clock and calendar.
inline QString todayOf(const Model &model)
{
    return Account::Day::today(model.clock().now(), model.calendar().zone());
}

// The local date of a day text, on the model's calendar.
inline QDate dateOf(const Model &model, const QString &day)
{
    return model.calendar().date(model.calendar().dateOfDay(day, model.clock().now()));
}

// What the icon of a tracked application is drawn from.
inline IconApp iconApp(const TrackedApp &app)
{
    return {app.name, app.bundle, app.light, app.dark};
}

// Widgets kept by id across a change of their list: for each item, in order, the first unused
// widget with its id is handed the item (reuse), or a new one is made; the widgets no item took
// are returned in `gone` for the caller to drop (dropLater) once the new list is in place.
template <typename W>
struct Matched {
    QList<W *> rows;
    QList<W *> gone;
};
template <typename W, typename Item, typename IdOf, typename Make, typename Reuse>
Matched<W> matchById(const QList<W *> &old, const QList<Item> &items, IdOf idOf, Make make, Reuse reuse)
{
    QHash<QUuid, QList<W *>> byId;
    for (W *w : old)
        byId[idOf(w)].append(w);
    Matched<W> result;
    for (const Item &item : items) {
        auto found = byId.find(item.id);
        if (found != byId.end() && !found->isEmpty()) {
            W *w = found->takeFirst();
            reuse(w, item);
            result.rows.append(w);
        } else {
            result.rows.append(make(item));
        }
    }
    for (const QList<W *> &left : std::as_const(byId))
        result.gone += left;
    return result;
}

// Widgets that left their list: hidden now and deleted once control is back in the event loop,
// since the change may come from one of their own signals (a menu item, a click).
template <typename W>
void dropLater(const QList<W *> &gone)
{
    for (W *w : gone) {
        w->hide();
        w->deleteLater();
    }
}

} // namespace Plenwick
