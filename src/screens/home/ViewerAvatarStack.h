#pragma once

#include <QStringList>
#include <QWidget>

// The overlapping viewer bubbles of an audit card: up to three letters, then "+n".
class ViewerAvatarStack : public QWidget
{
    Q_OBJECT

public:
    ViewerAvatarStack(const QStringList& viewerNames, QWidget* parent);

    // What the stack shows, left to right ("A", "B", "C", "+2").
    QStringList shownTexts() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QStringList m_names;
};
