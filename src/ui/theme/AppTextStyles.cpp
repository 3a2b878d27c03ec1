/*
 * Builds each shared text style as a fresh TextStyle value, so callers can adapt their copy with
 * the with...() methods without touching other screens. The braces fill family, size, weight,
 * colour and letter spacing in that order; where the fifth is left out, the spacing stays 0.
 */
#include "ui/theme/AppTextStyles.h"

#include "ui/theme/AppColors.h"
#include "ui/theme/AppFonts.h"

namespace AppTextStyles {

TextStyle bodySecondary()
{
    return {AppFonts::sans, 14, 400, AppColors::textSecondary};
}

TextStyle title()
{
    return {AppFonts::sans, 18, 600, AppColors::textPrimary};
}

TextStyle caption()
{
    return {AppFonts::mono, 12, 400, AppColors::textSecondary};
}

TextStyle meta()
{
    return {AppFonts::sans, 10, 500, AppColors::textHint, 0.2};
}

TextStyle sectionTitle()
{
    return {AppFonts::sans, 16, 500, AppColors::textPrimary};
}

TextStyle optionLabel()
{
    return {AppFonts::sans, 12, 400, AppColors::textSecondary};
}

TextStyle input()
{
    return {AppFonts::sans, 16, 400, AppColors::textPrimary};
}

TextStyle editorInput()
{
    return {AppFonts::mono, 16, 400, AppColors::textPrimary};
}

TextStyle badgeOnAccent()
{
    // Takes the page's background colour as text colour, for lettering on a filled accent.
    return {AppFonts::mono, 11, 600, AppColors::background, 0.5};
}

TextStyle smallLabel()
{
    return {AppFonts::sans, 11, 500, AppColors::textSecondary, 0.3};
}

TextStyle sectionHeader()
{
    return {AppFonts::sans, 12, 600, AppColors::textSecondary, 0.5};
}

} // namespace AppTextStyles
