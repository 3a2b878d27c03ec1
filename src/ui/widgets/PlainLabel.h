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
    // QLabel's own clear() would leave the text this label draws.
    void clear() { setText(QString()); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void elide();
    void forgetLabelShapes() const;
    // The lines the text takes at a width, the last allowed one holding the rest of it.
    QStringList layoutLines(int available) const;

    QString m_fullText;
    QString m_layoutText;
    int m_maxLines = 0;
    // Layouts ask for the height at the same width many times over; a text layout each time made
    // long lists of cards slow to lay out.
    mutable int m_hfwWidth = -1;
    mutable int m_hfwHeight = 0;
    // The same for a label that QLabel wraps: its heights at the last few shapes it was measured in.
    struct QLabelShape
    {
        int width = -1;
        bool wrap = false;
        int margin = 0;
        int indent = 0;
        bool operator==(const QLabelShape&) const = default;
    };
    struct LabelHeight
    {
        QLabelShape shape;
        int height = -1;
    };
    mutable LabelHeight m_labelShapes[4];
    mutable QString m_labelShapeText;
    // The width of the text on one line (-1: not measured yet); most texts fit, and then need no
    // line breaking at any width they fit in.
    mutable int m_textAdvance = -1;
};

// A plain label in a font and colour. maxLines > 0 wraps it over at most that many lines, the last one
// cut with an ellipsis.
PlainLabel* makePlainLabel(
    const QString& content, const QFont& font, const QColor& color, QWidget* parent, int maxLines = 0);
// A centred label showing one glyph of the icon font (AppIcons).
PlainLabel* makeGlyphLabel(char32_t glyph, int size, const QColor& color, QWidget* parent);
// A tooltip that reads as the text stands: a tooltip guesses its format, so a name that looks like
// markup would otherwise be drawn as markup.
QString plainToolTip(const QString& text);
