#pragma once

#include <QFont>
#include <QString>

class QLineEdit;
class QWidget;

namespace Plenwick {

// A text field without a frame or a box of its own, drawn on its sheet's background (the large
// query and title fields of the sheets); prompt is its placeholder and its accessible name.
QLineEdit *plainField(const QString &prompt, const QFont &font, QWidget *parent);

} // namespace Plenwick
