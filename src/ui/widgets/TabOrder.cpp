/*
 * Gathers the Tab stops of a widget tree in layout order and links them in that order.
 * StopCollector walks the tree, chainedInOrder() compares the result with the present focus chain,
 * and only a difference leads to setTabOrder() calls.
 */
#include "ui/widgets/TabOrder.h"

#include <QLayout>
#include <QList>
#include <QSet>
#include <QWidget>

namespace {

// Walks depth first, listing a widget before its contents. The set of seen widgets keeps one
// reached through both a layout and the child list from being listed twice.
class StopCollector
{
public:
    QList<QWidget*> stops;

    void visit(QWidget* w, bool root = false)
    {
        // Another window (a dialog over the page) has a chain of its own.
        if (!w || (w->isWindow() && !root) || m_seen.contains(w))
            return;
        m_seen.insert(w);
        // A widget that hands its focus on is stood for by the one it hands it to.
        if ((w->focusPolicy() & Qt::TabFocus) && !w->focusProxy())
            stops << w;
        if (w->layout())
            visitLayout(w->layout());
        // What the layout placed has been seen by now, so this adds only the other children.
        for (QObject* child : w->children()) {
            if (auto* c = qobject_cast<QWidget*>(child))
                visit(c);
        }
    }

private:
    void visitLayout(QLayout* layout)
    {
        for (int i = 0; i < layout->count(); ++i) {
            QLayoutItem* item = layout->itemAt(i);
            if (QWidget* w = item->widget())
                visit(w);
            else if (QLayout* inner = item->layout())
                visitLayout(inner);
        }
    }

    QSet<QWidget*> m_seen;
};

// Needs at least one stop. Widgets outside the list are passed over: for stops A, B, C the chain
// A, X, B, C is in order, while A, C, B fails at C.
bool chainedInOrder(const QList<QWidget*>& stops)
{
    const QSet<QWidget*> wanted(stops.cbegin(), stops.cend());
    qsizetype next = 0;
    QWidget* w = stops.first();
    do {
        if (wanted.contains(w)) {
            if (stops.at(next) != w)
                return false;
            if (++next == stops.size())
                return true;
        }
        w = w->nextInFocusChain();
    } while (w && w != stops.first());
    return false;
}

} // namespace

void orderTabStopsAsLaidOut(QWidget* root)
{
    StopCollector collector;
    collector.visit(root, true);
    const QList<QWidget*>& stops = collector.stops;
    if (stops.size() < 2 || chainedInOrder(stops))
        return;
    // The pairs go front to back, since each call places the second widget after the first.
    for (qsizetype i = 1; i < stops.size(); ++i)
        QWidget::setTabOrder(stops.at(i - 1), stops.at(i));
}
