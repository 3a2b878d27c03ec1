#pragma once

#include <QStringList>
#include <QWidget>

// The "LIVE" chip of the audit screen's app bar: the viewers' avatars and the word LIVE.
class LiveBadge : public QWidget
{
    Q_OBJECT

public:
    LiveBadge(const QStringList& viewerNames, QWidget* parent);

    void setViewerNames(const QStringList& viewerNames);

    // The avatar stack's width (see LiveViewerStack) and what it shows ("A", "B", "C", "+4").
    int stackWidth() const;
    QStringList shownTexts() const;

    QSize sizeHint() const override;

Q_SIGNALS:
    void tapped();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QStringList m_names;
};
