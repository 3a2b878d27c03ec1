#pragma once

#include <QColor>
#include <QString>

class QHBoxLayout;
class QWidget;
class TintedBox;

// A tappable rounded box with an optional icon and a centred label: the buttons of the cards,
// sheets and dialogs of the home screen.
struct BoxButtonStyle
{
    QColor fill;
    QColor border;
    QColor foreground;
    qreal radius = 8;
    int fontSize = 14;
    int weight = 600;
    int paddingX = 16;
    int paddingY = 10;
};

TintedBox* makeBoxButton(const QString& label, char32_t icon, const BoxButtonStyle& style, QWidget* parent);
// Makes `box` such a button and gives it its row, up to the leading stretch: the icon and the label go next,
// then a stretch.
QHBoxLayout* boxButtonRow(TintedBox* box, const QString& label, const BoxButtonStyle& style);
