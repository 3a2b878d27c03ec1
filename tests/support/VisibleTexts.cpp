#include "support/VisibleTexts.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTextDocument>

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

QString toolTipAsRead(const QWidget* widget)
{
    const QString tip = widget->toolTip();
    QTextDocument document;
    if (Qt::mightBeRichText(tip))
        document.setHtml(tip);
    else
        document.setPlainText(tip);
    return document.toPlainText();
}
