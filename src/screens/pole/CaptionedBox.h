#pragma once

// What the form's fields and sections stand in: a box that paints its caption above its layout, and
// the unit of its field after it. Under the application's style sheet a label costs about as much to
// make, style and measure as the field it names, and the form has one or two for each of its forty
// fields; painted by the box they cost a text measure each.
//   auto* box = new CaptionedBox(QStringLiteral("Pole Height"), AppTextStyles::smallLabel(), 6, parent);
//   box->column()->addWidget(edit);
//   box->setUnit(QStringLiteral("ft"), AppTextStyles::bodySecondary());

#include <QWidget>

class QVBoxLayout;

#include "ui/theme/TextStyle.h"

class CaptionedBox : public QWidget
{
public:
    enum class Placement { above, beside };

    // `gap` parts the caption from what is under it, and each thing under it from the next. Beside: the
    // caption stands on the left, level with the column's content, which keeps to the right (a switch).
    CaptionedBox(const QString& caption, const TextStyle& style, int gap, QWidget* parent,
        Placement placement = Placement::above);

    // Drawn after the first widget of the column (the field), level with it; the layout keeps its
    // width free on the right.
    void setUnit(const QString& unit, const TextStyle& style);

    // The layout under the caption.
    QVBoxLayout* column() const { return m_column; }
    QString caption() const { return m_caption; }
    QString unit() const { return m_unit; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void updateShownTexts();

    QVBoxLayout* m_column = nullptr;
    Placement m_placement;
    int m_gap;
    QString m_caption;
    QFont m_captionFont;
    QColor m_captionColor;
    int m_captionWidth = 0;
    int m_captionHeight = 0;
    QString m_unit;
    QFont m_unitFont;
    QColor m_unitColor;
    int m_unitWidth = 0;
};
