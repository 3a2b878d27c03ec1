#pragma once

#include <QAbstractButton>

// An on/off switch drawn in the accent colour it is given.
class ToggleSwitch : public QAbstractButton
{
    Q_OBJECT

public:
    explicit ToggleSwitch(QRgb onColor, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRgb m_onColor;
};
