#pragma once

// A label that always shows its text as it stands (never as rich text or a link), for names, audit
// names and anything else that other users or outside services wrote.
//   auto* name = new PlainLabel(project.name, AppTextStyles::sectionTitle(), this);

#include <QLabel>

#include "ui/theme/TextStyle.h"

class PlainLabel : public QLabel
{
    Q_OBJECT

public:
    explicit PlainLabel(const QString& text = {}, QWidget* parent = nullptr);
    PlainLabel(const QString& text, const TextStyle& style, QWidget* parent = nullptr);

    // At most `lines` lines, the last one cut with an ellipsis (0: no limit).
    void setMaxLines(int lines);
    int maxLines() const { return m_maxLines; }
    // The text as drawn, after cutting.
    QString shownText() const;
    QString fullText() const { return m_fullText; }
    void setText(const QString& text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void elide();
    // The lines the text takes at a width, the last allowed one holding the rest of it.
    QStringList layoutLines(int available) const;

    QString m_fullText;
    int m_maxLines = 0;
    // Layouts ask for the height at the same width many times over; a text layout each time made
    // long lists of cards slow to lay out.
    mutable int m_hfwWidth = -1;
    mutable int m_hfwHeight = 0;
    // The width of the text on one line (-1: not measured yet); most texts fit, and then need no
    // line breaking at any width they fit in.
    mutable int m_textAdvance = -1;
};
