#pragma once

// A small tinted chip: icon and label in one colour over that colour at 10 %.

#include <QWidget>

class IconLabelChip : public QWidget
{
    Q_OBJECT

public:
    IconLabelChip(char32_t icon, const QString& label, QRgb color = 0xFF9E9E9E, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRgb m_color;
};

// A centred cell of a specs card: gold icon, the value in the monospace family, the label.
class SpecsCell : public QWidget
{
    Q_OBJECT

public:
    SpecsCell(char32_t icon, const QString& label, const QString& value, QWidget* parent = nullptr);
};
