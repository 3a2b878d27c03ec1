#pragma once

#include <QList>
#include <QWidget>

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
    QList<TintedBox*> m_segments;
    int m_selected = -1;
};
