#pragma once

#include <QList>
#include <QWidget>

class QVariantAnimation;
class TintedBox;

// A two- or three-way choice in one bordered, rounded box: each segment an optional icon or leading
// text and a label; the selected one tinted with the accent. Tab reaches each segment, Space or Enter
// chooses it. None is selected until the owner says so.
class SegmentedChoice : public QWidget
{
    Q_OBJECT

public:
    struct Segment
    {
        QString label;
        char32_t icon = 0;
        QString leading;
        QString objectName;
    };

    explicit SegmentedChoice(const QList<Segment>& segments, QWidget* parent = nullptr);

    // -1 selects none.
    void setSelected(int index);
    int selected() const { return m_selected; }

Q_SIGNALS:
    void chosen(int index);

private:
    // The segments' tints at `progress` (0 to 1) of the change from `from` to the current selection.
    void tint(int from, qreal progress);

    QList<TintedBox*> m_segments;
    int m_selected = -1;
    int m_previous = -1;
    QVariantAnimation* m_change = nullptr;
};
