#pragma once

// The spinning progress ring (indeterminate): a 4 px arc with round ends over its track.

#include <QWidget>

class QVariantAnimation;

class CircularProgressIndicator : public QWidget
{
    Q_OBJECT

public:
    explicit CircularProgressIndicator(QColor color, QWidget* parent = nullptr);

    QColor color() const { return m_color; }
    QSize sizeHint() const override { return {36, 36}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QColor m_color;
    QColor m_track;
    QVariantAnimation* m_animation;
    qreal m_phase = 0;
};
