#pragma once

#include <QAbstractButton>

// An on/off switch drawn in the accent colour it is given, ringed in gold while it has the keyboard focus.
class ToggleSwitch : public QAbstractButton
{
    Q_OBJECT

public:
    explicit ToggleSwitch(QRgb onColor, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QRgb m_onColor;
    bool m_keyboardFocus = false;
};
