#pragma once

#include "account/Rows.h"

#include <functional>

class QWidget;

namespace Plenwick {

// Makes the form in which the user adds an amount to a counted habit for today: for the habit and
// its value today as the opener knows it, with `dismiss` closing the popover that holds the form
// once it has handed over its change. The form lives in a library the habit views do not link, so
// the application hands this maker to them.
using AmountEntryMaker
    = std::function<QWidget *(const Account::HabitRow &habit, double value, std::function<void()> dismiss)>;

} // namespace Plenwick
