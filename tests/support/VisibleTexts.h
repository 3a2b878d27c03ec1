#pragma once

#include <QStringList>
#include <QWidget>

// Every text a person can read in a widget tree: the labels' whole texts (not their cut ones), the
// buttons' texts and the texts a widget paints itself and lists in its "shownTexts" property, visible
// ones only.
QStringList visibleTexts(QWidget* root);

// A widget's tooltip as a person reads it: a tooltip is a label of automatic format, so a text that looks
// like markup is drawn as markup.
QString toolTipAsRead(const QWidget* widget);

// The visible widgets under `root` that stick out of their parent, so that the parent cuts them off, as
// "child in parent" (object names, else class names). A scroll area's content is left out: it scrolls.
QStringList clippedWidgets(QWidget* root);

// The visible labels under `root` whose text is wider than the label, so that it is cut off with no
// ellipsis to say so: their texts. A label that wraps is left out; a cut label's text ends in "…" and fits.
QStringList cutTexts(QWidget* root);

// How many widgets of the kind are shown in the tree.
template <class Kind> qsizetype visibleCount(QWidget* root)
{
    qsizetype shown = 0;
    for (Kind* widget : root->findChildren<Kind*>())
        shown += widget->isVisibleTo(root) ? 1 : 0;
    return shown;
}
