#pragma once

#include <QAbstractButton>

class QVariantAnimation;

// The round shutter: a 72-pixel circle, a white 4-pixel ring around a 58-pixel disc; while a picture is
// being taken the disc turns grey with a small black progress ring and presses do nothing.
class ShutterButton : public QAbstractButton
{
    Q_OBJECT

public:
    explicit ShutterButton(QWidget* parent);

    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }
    QSize sizeHint() const override { return {72, 72}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_busy = false;
    QVariantAnimation* m_spin;
};
