#pragma once

// The pieces of an audit card (texts, the building tile, the status chip) drawn by the box that holds
// them, but placed by its layout as the labels and boxes they replace were: a layout item sized and
// aligned as a widget would be, with no widget of its own. Under the application's style sheet each
// widget is matched against it when made, shown and moved to another parent, and a card of about twenty
// labels and boxes cost that twenty times over.

#include <QColor>
#include <QFont>
#include <QLayoutItem>
#include <QStringList>

#include <array>
#include <utility>

#include "model/ProjectEnums.h"
#include "ui/widgets/TintedBox.h"

class QBoxLayout;
class QLayout;

class CardItem : public QLayoutItem
{
public:
    virtual void paint(QPainter& painter) const = 0;
    // What a person reads in it; nothing for a drawing or a glyph.
    virtual QString readText() const { return {}; }

    QString name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }

    QRect geometry() const override { return m_geometry; }
    void setGeometry(const QRect& cell) override;
    bool isEmpty() const override { return false; }
    Qt::Orientations expandingDirections() const override { return {}; }
    QSize maximumSize() const override;

protected:
    // A fixed-size item keeps its size hint; any other grows as a label does.
    virtual bool isFixed() const { return false; }

    QRect m_geometry;

private:
    QString m_name;
};

// A plain text as PlainLabel shows it: at most `maxLines` lines (0: as it stands), the last one cut with
// an ellipsis, never read as rich text.
class CardText : public CardItem
{
public:
    CardText(const QString& content, const QFont& font, const QColor& colour, int maxLines = 0);
    // One centred glyph of the icon font.
    static CardText* glyph(char32_t glyph, int size, const QColor& colour);

    const QString& fullText() const { return m_fullText; }
    // The text as drawn at the item's width, its lines joined by line feeds.
    QString shownText() const;
    const QFont& font() const { return m_font; }
    QString readText() const override { return m_isGlyph ? QString() : m_fullText; }

    QSize sizeHint() const override;
    QSize minimumSize() const override;
    QSizePolicy::ControlTypes controlTypes() const override { return QSizePolicy::Label; }
    bool hasHeightForWidth() const override { return m_maxLines > 1; }
    int heightForWidth(int width) const override;
    void paint(QPainter& painter) const override;

private:
    // The lines the text takes at a width, the last allowed one holding the rest of it.
    QStringList layoutLines(int available) const;
    QString shownAt(int width) const;
    int alignment() const;

    QString m_fullText;
    QString m_layoutText;
    QFont m_font;
    QColor m_colour;
    int m_maxLines = 0;
    bool m_isGlyph = false;
    mutable QSize m_hint;
    mutable int m_textAdvance = -1;
    // The last two widths asked for, with their heights.
    mutable std::array<std::pair<int, int>, 2> m_hfw{{{-1, 0}, {-1, 0}}};
    mutable int m_shownWidth = -1;
    mutable QString m_shown;
};

// The 52 x 52 building tile with its small badge on the corner.
class CardTile : public CardItem
{
public:
    CardTile(char32_t building, char32_t badge, const QColor& badgeColour, const QColor& badgeFill);

    QSize sizeHint() const override { return {52, 52}; }
    QSize minimumSize() const override { return sizeHint(); }
    void paint(QPainter& painter) const override;

protected:
    bool isFixed() const override { return true; }

private:
    char32_t m_building;
    char32_t m_badge;
    QColor m_badgeColour;
    QColor m_badgeFill;
};

// A text on a tinted rounded box, as wide as the text: the status chip.
class CardChip : public CardItem
{
public:
    CardChip(const QString& content, const QFont& font, const QColor& colour, const QColor& fill,
        qreal radius, const QMargins& padding);

    QString readText() const override { return m_text.fullText(); }
    QSize sizeHint() const override;
    QSize minimumSize() const override { return sizeHint(); }
    void setGeometry(const QRect& cell) override;
    void paint(QPainter& painter) const override;

protected:
    bool isFixed() const override { return true; }

private:
    CardText m_text;
    QColor m_fill;
    qreal m_radius;
    QMargins m_padding;
};

// A tinted box that draws the items of its layout over its fill: a card, or a button or note on one.
class PaintedBox : public TintedBox
{
    Q_OBJECT
    // Every text it draws, as the tests and the accessibility description read them.
    Q_PROPERTY(QStringList shownTexts READ shownTexts)

public:
    PaintedBox(const QColor& fill, const QColor& border, qreal radius, QWidget* parent);

    QStringList shownTexts() const;
    // The item of that name in its layout (a text, the tile, a chip); null when there is none.
    CardItem* item(const QString& name) const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Adds an item to a box layout, with a stretch factor and an alignment as addWidget takes them.
void addCardItem(QBoxLayout* layout, CardItem* item, int stretch = 0, Qt::Alignment placed = {});

// A tappable box with an optional glyph and a centred label, as makeBoxButton makes it, drawn by itself.
struct BoxButtonStyle;
PaintedBox* makeCardButton(const QString& label, char32_t icon, const BoxButtonStyle& style, QWidget* parent);
