#pragma once

#include "app/shell/look/AppIcon.h"
#include "app/state/AccountStore.h"
#include "app/state/Model.h"
#include "app/state/ViewTypes.h"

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

// What the icon of a tracked application is drawn from.
inline IconApp iconApp(const TrackedApp &app)
{
    return {app.name, app.bundle, app.light, app.dark};
}

} // namespace Plenwick
