/*
 * Reads a widget tree the way a person would see it, so that tests can check texts and layout. The
 * functions walk the descendants of a root, not the root itself, and judge visibility relative to
 * it, so the root need not be on screen.
 */
#include "support/VisibleTexts.h"

#include <QAbstractButton>
#include <QLabel>
#include <QScrollArea>
#include <QTextDocument>

#include "ui/widgets/PlainLabel.h"

// The result is grouped by labels, self-painted texts and buttons, not by position on screen.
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
        // A widget without the property yields an empty list and adds nothing.
        if (widget->isVisibleTo(root))
            texts << widget->property("shownTexts").toStringList();
    }
    for (QAbstractButton* button : root->findChildren<QAbstractButton*>()) {
        if (button->isVisibleTo(root) && !button->text().isEmpty())
            texts << button->text();
    }
    return texts;
}

// For example, "<b>Pole</b> 4" is read as "Pole 4", while "a < b" stays as it is.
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

QStringList clippedWidgets(QWidget* root)
{
    const auto nameOf = [](const QWidget* widget) {
        return widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                              : widget->objectName();
    };
    QStringList found;
    for (QWidget* child : root->findChildren<QWidget*>()) {
        QWidget* parent = child->parentWidget();
        // A window's geometry is not in its parent's coordinates, so it cannot be compared.
        // Scrolled content sits in a viewport whose parent is the scroll area, hence the look two
        // levels up.
        if (!parent || !child->isVisibleTo(root) || child->isWindow()
            || qobject_cast<QScrollArea*>(parent->parentWidget()))
            continue;
        // A child at x 60 and 50 wide ends at 110, so a parent 100 wide cuts it and the pair is
        // listed.
        if (!parent->rect().contains(child->geometry()))
            found << QStringLiteral("%1 in %2").arg(nameOf(child), nameOf(parent));
    }
    return found;
}

QStringList cutTexts(QWidget* root)
{
    QStringList found;
    for (QLabel* label : root->findChildren<QLabel*>()) {
        if (!label->isVisibleTo(root) || label->wordWrap() || label->text().isEmpty()
            || !label->pixmap().isNull())
            continue;
        // With a contents width of 80 and a margin of 2, the room is 76; one pixel of tolerance
        // lets a line of 77 pass and lists one of 78.
        const int room = label->contentsRect().width() - 2 * label->margin();
        for (const QString& line : label->text().split(QLatin1Char('\n'))) {
            if (label->fontMetrics().horizontalAdvance(line) > room + 1) {
                // At most one line is listed for a label, its first that is too wide.
                found << line;
                break;
            }
        }
    }
    return found;
}
