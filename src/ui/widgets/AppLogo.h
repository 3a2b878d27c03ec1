#pragma once

// The program's logo from the compiled-in vector asset, drawn to fit inside a box without cropping,
// centred, optionally tinted in one colour (source-in: every drawn pixel takes the colour).
//   new AppLogoPicture(50, 50, std::nullopt, parent);       // the home header
//   new AppLogoPicture(48, 48, QColor(AppColors::gold));     // the pulsing loading logo

#include <QColor>
#include <QWidget>

#include <optional>

class QPainter;

void paintAppLogo(QPainter& painter, const QRectF& box, const std::optional<QColor>& tint);

class AppLogoPicture : public QWidget
{
    Q_OBJECT

public:
    AppLogoPicture(
        int width, int height, std::optional<QColor> tint = std::nullopt, QWidget* parent = nullptr);

    QSize sizeHint() const override { return m_size; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QSize m_size;
    std::optional<QColor> m_tint;
};
