#pragma once

// The scaffolding that every dialog and sheet panel is built from, so that they all share one look:
//
//   QVBoxLayout* column = makeDialogPanel(this);          // the card; the panel is column->parentWidget()
//   column->addWidget(makeDialogBadge(AppIcons::warning, AppColors::warning, panel), 0, Qt::AlignHCenter);
//   addDialogTitle(column, QStringLiteral("Title"), QStringLiteral("What it means"), panel);
//   auto [cancel, ok] = addConfirmActions(column, {tr("Cancel"), "x_cancel"}, {tr("Go"), "x_go"}, accent,
//   panel);
//
// Dialogs that use these are opened with the overlay's surface off: the panel is their surface.

#include <QColor>
#include <QMargins>
#include <QString>

#include "ui/widgets/BoxButton.h"

class QHBoxLayout;
class QSize;
class QVBoxLayout;
class QWidget;
class PlainLabel;
class TintedBox;

struct DialogPanelStyle
{
    int maxWidth = 420;
    qreal radius = 16;
    QMargins margins{24, 28, 24, 24};
    int spacing = 0;
};

// A rounded card filling `dialog` up to the style's width; returns the card's column.
QVBoxLayout* makeDialogPanel(QWidget* dialog, const DialogPanelStyle& style = {});

// A list dialog's header: the glyph and the title, then a stretch; what is added after it (a count)
// stands at the right. The title's label is named `titleName` when one is given.
QHBoxLayout* makeDialogHeader(
    char32_t glyph, const QString& title, QWidget* parent, const QString& titleName = {});

// A confirmation's centred title with its explaining line under it.
void addDialogTitle(QVBoxLayout* column, const QString& title, const QString& line, QWidget* parent);

// A square tinted tile with a glyph of half its size in the middle.
TintedBox* makeIconTile(char32_t glyph, const QColor& glyphColour, const QColor& fill, const QColor& border,
    int size, qreal radius, QWidget* parent);
// The round badge above a confirmation's title, tinted with the glyph's colour.
TintedBox* makeDialogBadge(char32_t glyph, const QColor& colour, QWidget* parent);

// A confirmation's two equal buttons under `column`: the neutral one that declines first, then the
// one that acts, tinted with `accent`.
struct DialogAction
{
    QString label;
    QString objectName;
};
struct ConfirmButtons
{
    TintedBox* decline;
    TintedBox* confirm;
};
ConfirmButtons addConfirmActions(QVBoxLayout* column, const DialogAction& decline,
    const DialogAction& confirm, const QColor& accent, QWidget* parent);

// The buttons of a dialog's action row.
namespace DialogButtonStyles {
// Dark grey with a light label: Cancel, Dismiss.
BoxButtonStyle neutral();
// Tinted with the accent: the choice that acts.
BoxButtonStyle tinted(const QColor& accent);
// Filled with the accent: a lone acknowledgement.
BoxButtonStyle solid(const QColor& accent);
} // namespace DialogButtonStyles

// The grab handle at the top of a bottom sheet.
TintedBox* makeSheetHandle(const QColor& colour, QWidget* parent);

// Paints a sheet's own card background, rounded on top; keyed on its object name, so set that first.
void setSheetBackground(QWidget* sheet, int radius);

// The width of a bottom sheet on a window of this size: fixed on a wide one, a share of a narrower one.
int bottomSheetWidth(const QSize& window);

// A bottom sheet's panel around `content` (which it takes): rounded on top, the handle above the
// content, as wide as the window's shape allows. Opened with a transparent sheet background.
QWidget* makeSheetPanel(QWidget* content, const QSize& window);
