#pragma once

// The colours of the one dark theme, as opaque ARGB values: QColor(AppColors::gold).
// For a colour at an opacity use AppColors::withAlpha(AppColors::gold, 0.10).

#include <QColor>
#include <QRgb>

namespace AppColors {

inline constexpr QRgb background = 0xFF0D0D0D; // pages, app bar; text and icons on gold
inline constexpr QRgb gold = 0xFFD4A45A; // primary accent
inline constexpr QRgb goldDeep = 0xFFE89830; // the far end of a gold gradient
inline constexpr QRgb border = 0xFF2A2A2A; // secondary; every hairline border
inline constexpr QRgb textPrimary = 0xFFF5F5F5;
inline constexpr QRgb textSecondary = 0xFF9E9E9E;
inline constexpr QRgb textHint = 0xFF616161; // hints and meta text
inline constexpr QRgb surface = 0xFF161616; // fill of text inputs
inline constexpr QRgb card = 0xFF1E1E1E; // cards, dialogs, sheets, menus, snack bars
inline constexpr QRgb divider = 0xFF1F1F1F;
inline constexpr QRgb error = 0xFFCF6679;
inline constexpr QRgb schemeBackground = 0xFF121212;
inline constexpr QRgb onSchemeBackground = 0xFFFFFFFF;

// Status colours of an audit.
inline constexpr QRgb statusDraft = 0xFF616161;
inline constexpr QRgb statusInProgress = 0xFFE89830;
inline constexpr QRgb statusCompleted = 0xFF4CAF50;

// Colours with a meaning of their own.
inline constexpr QRgb live = 0xFF4CAF50; // live sessions, people online
inline constexpr QRgb teamBlue = 0xFF64B5F6; // team audits and their creators
inline constexpr QRgb warning = 0xFFFFA726; // notices that need the user: sign in, limited access, credits

// The kinds of area, on their chips.
inline constexpr QRgb areaPanel = 0xFFFFA726;
inline constexpr QRgb areaExterior = 0xFF4CAF50;
inline constexpr QRgb areaInterior = 0xFFE89830;

inline QColor withAlpha(QRgb rgb, qreal opacity)
{
    QColor c(rgb);
    c.setAlphaF(static_cast<float>(opacity));
    return c;
}

inline QColor withAlpha(const QColor& color, qreal opacity)
{
    QColor c = color;
    c.setAlphaF(static_cast<float>(opacity));
    return c;
}

// The colour a share `t` of the way from `a` to `b` (0 gives a, 1 gives b), alpha included: a look
// that eases from one state to another.
inline QColor mix(const QColor& a, const QColor& b, qreal t)
{
    const auto lerp = [t](float x, float y) { return x + (y - x) * static_cast<float>(t); };
    QColor c;
    c.setRgbF(lerp(a.redF(), b.redF()), lerp(a.greenF(), b.greenF()), lerp(a.blueF(), b.blueF()),
        lerp(a.alphaF(), b.alphaF()));
    return c;
}

} // namespace AppColors
