#include "screens/home/FocusHandover.h"

#include <QWidget>

void handOverFocus(QWidget* from, QWidget* to)
{
    if (!from || !to) {
        return;
    }
    QWidget* focused = from->window()->focusWidget();
    if (!focused || (focused != from && !from->isAncestorOf(focused))) {
        return;
    }
    // A row just put in a shown column is shown only at the next turn; until then it cannot take the focus.
    if (to->parentWidget() && to->parentWidget()->isVisible() && to->isHidden()) {
        to->show();
    }
    QWidget* target = to;
    if (focused != from && !focused->objectName().isEmpty()) {
        const QList<QWidget*> named = to->findChildren<QWidget*>(focused->objectName());
        if (!named.isEmpty()) {
            target = named.first();
        }
    }
    target->setFocus(Qt::OtherFocusReason);
}

void retireRow(QWidget* row)
{
    if (row) {
        row->hide();
        row->setParent(nullptr);
        row->deleteLater();
    }
}
