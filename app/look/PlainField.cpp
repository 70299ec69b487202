#include "app/look/PlainField.h"

#include <QLineEdit>
#include <QPalette>

namespace Plenwick {

QLineEdit *plainField(const QString &prompt, const QFont &font, QWidget *parent)
{
    auto *field = new QLineEdit(parent);
    field->setFrame(false);
    field->setFont(font);
    field->setPlaceholderText(prompt);
    field->setAccessibleName(prompt);
    // Only the base is replaced, so the text colours still follow the look.
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    field->setPalette(palette);
    return field;
}

} // namespace Plenwick
