#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include "ui/theme/AppColors.h"
#include "ui/widgets/PlainLabel.h"

class QBoxLayout;
class QWidget;

// The colours with a meaning on the home screen and its cards, and small helpers to draw them.
namespace HomeStyle {

// The theme's colours, as QColor for painting; the rest have a meaning of their own on this screen.
inline const QColor gold{AppColors::gold};
inline const QColor live{0x4C, 0xAF, 0x50};
inline const QColor creatorBlue{0x64, 0xB5, 0xF6};
inline const QColor warningOrange{0xFF, 0xA7, 0x26};
inline const QColor inProgressAmber{AppColors::statusInProgress};
inline const QColor errorRed{AppColors::error};
inline const QColor text{AppColors::textPrimary};
inline const QColor secondaryText{AppColors::textSecondary};
inline const QColor metaText{AppColors::textHint};
inline const QColor cardSurface{AppColors::surface};
inline const QColor raisedSurface{AppColors::card};
inline const QColor border{AppColors::border};
inline const QColor page{AppColors::background};

QColor withAlpha(const QColor& color, double opacity);

// "NotoSans" at a pixel size and weight (400, 500, 600, 700).
QFont textFont(int pixelSize, int weight = 400);
QFont monoFont(int pixelSize, int weight = 400);
QFont iconFont(int pixelSize);

// A plain-text label in the given font and colour: names and addresses come from other people.
// maxLines > 0 wraps it over at most that many lines, the last one cut with an ellipsis.
PlainLabel* label(
    const QString& content, const QFont& labelFont, const QColor& color, QWidget* parent, int maxLines = 0);
// A label showing one glyph of the icon font.
PlainLabel* icon(QChar glyph, int size, const QColor& color, QWidget* parent);

// An empty state: a grey icon, a title and a grey hint below it, centred, added to `column`.
// Returns the title, whose text may come from the user (a search).
PlainLabel* addEmptyMessage(QBoxLayout* column, QChar glyph, int iconSize, const QString& title,
    int titleSize, const QString& hint, int hintSize, QWidget* parent);

// Glyphs of the bold icon font, by role.
namespace Icon {
inline constexpr QChar warning{0xE4E0};
inline constexpr QChar info{0xE2CE};
inline constexpr QChar team{0xE68E};
inline constexpr QChar person{0xE4C2};
inline constexpr QChar eye{0xE220};
inline constexpr QChar lock{0xE2FA};
inline constexpr QChar plus{0xE3D4};
inline constexpr QChar search{0xE30C};
inline constexpr QChar close{0xE4F6};
inline constexpr QChar arrowRight{0xE06C};
inline constexpr QChar caretUp{0xE13C};
inline constexpr QChar caretDown{0xE136};
inline constexpr QChar settings{0xE272};
inline constexpr QChar cloudCheck{0xE1B0};
inline constexpr QChar cloudSyncing{0xE094};
inline constexpr QChar cloudError{0xEA96};
inline constexpr QChar cloudOffline{0xE1B6};
inline constexpr QChar edit{0xE3B4};
inline constexpr QChar trash{0xE4A6};
inline constexpr QChar broadcast{0xE0F2};
inline constexpr QChar play{0xE3D0};
inline constexpr QChar stop{0xE46C};
inline constexpr QChar checkCircle{0xE184};
inline constexpr QChar clipboard{0xE198};
inline constexpr QChar folderOpen{0xE256};
inline constexpr QChar signIn{0xE428};
inline constexpr QChar refresh{0xE036};
inline constexpr QChar house{0xE2C2};
inline constexpr QChar buildings{0xE102};
inline constexpr QChar building{0xE100};
inline constexpr QChar factory{0xE760};
inline constexpr QChar storefront{0xE470};
inline constexpr QChar warehouse{0xECD4};
inline constexpr QChar briefcase{0xE0EE};
inline constexpr QChar circle{0xE18A};
} // namespace Icon

} // namespace HomeStyle
