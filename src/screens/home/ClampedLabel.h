#pragma once

#include <QColor>
#include <QFont>
#include <QWidget>

// Plain text wrapped over at most a given number of lines, the last one cut with an ellipsis.
// QLabel can only clip a wrapped text, which hides the fact that something was cut.
class ClampedLabel : public QWidget
{
    Q_OBJECT

public:
    ClampedLabel(const QString& text, int maxLines, QWidget* parent);

    QString text() const { return m_text; }
    void setText(const QString& text);
    void setColor(const QColor& color);
    void setAlignment(Qt::Alignment alignment);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Line
    {
        QString text;
        bool elided = false;
    };
    QList<Line> layoutLines(int width) const;

    QString m_text;
    int m_maxLines;
    QColor m_color;
    Qt::Alignment m_alignment = Qt::AlignLeft;
};
