#include "support/VisibleTexts.h"

#include <QAbstractButton>
#include <QLabel>

#include "ui/widgets/PlainLabel.h"

QStringList visibleTexts(QWidget* root)
{
    QStringList texts;
    for (QLabel* label : root->findChildren<QLabel*>()) {
        if (!label->isVisibleTo(root) || label->text().isEmpty())
            continue;
        if (auto* plain = qobject_cast<PlainLabel*>(label))
            texts << plain->fullText();
        else
            texts << label->text();
    }
    // A widget that paints its own texts names them in its "shownTexts" property.
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        if (widget->isVisibleTo(root))
            texts << widget->property("shownTexts").toStringList();
    }
    for (QAbstractButton* button : root->findChildren<QAbstractButton*>()) {
        if (button->isVisibleTo(root) && !button->text().isEmpty())
            texts << button->text();
    }
    return texts;
}
