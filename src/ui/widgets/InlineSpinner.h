#pragma once

#include <QWidget>

class QVariantAnimation;

// A small turning gold arc for work in progress inside a row (a lookup, a list that is loading).
class InlineSpinner : public QWidget
{
    Q_OBJECT

public:
    explicit InlineSpinner(int size = 14, qreal stroke = 2, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    qreal m_stroke;
    int m_angle = 0;
    QVariantAnimation* m_animation;
};
