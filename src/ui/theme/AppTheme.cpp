/*
 * Turns the colour and font constants into one AppTheme value and installs it on the running
 * application. buildAppTheme() collects a palette, a default font, a style sheet and a set of text
 * styles; AppTheme::apply() then hands the first three to Qt. The text styles are only carried
 * along, for code that reads them. Palette and style sheet draw on the same AppColors constants,
 * so parts painted by the Fusion style match those drawn by the sheet's rules.
 */
#include "ui/theme/AppTheme.h"

#include <QApplication>
#include <QStyleFactory>

#include "ui/theme/AppColors.h"
#include "ui/theme/AppFonts.h"
#include "ui/widgets/EnterPresses.h"
#include "ui/widgets/KeyboardFocus.h"

namespace {

// Shared by the combo box rule and fieldFont(), which keeps a font made there as large as the
// drawn text. The rule for text inputs spells out its own 16px, so a change here needs one there
// to keep the fields alike.
constexpr int fieldPixelSize = 16;

// Drops the alpha byte, since HexRgb writes only red, green and blue: 0xFF1E1E1E becomes
// "#1e1e1e".
QString hex(QRgb rgb)
{
    return QColor(rgb).name(QColor::HexRgb);
}

// Order matters among rules of equal specificity, because the later one wins: the error border
// beats the focus border, and the disabled rule beats both. In the same way an outlined button
// that is disabled keeps its transparent background, as its variant rule follows the general
// disabled rule. "filled" has no rule of its own and gets the plain QPushButton look; "fab"
// changes only radius and padding. Qt evaluates property selectors when it polishes a widget, so a
// property changed later needs a repolish to show.
QString styleSheet()
{
    QString css = QStringLiteral(R"(
QAbstractScrollArea { background: transparent; border: none; }
QLineEdit, QTextEdit, QPlainTextEdit, QSpinBox, QDoubleSpinBox {
  background: @surface; color: @text; border: 1px solid @border; border-radius: 8px;
  padding: 14px 16px; font-family: "@sans"; font-size: 16px;
  selection-background-color: @gold; selection-color: @bg; }
QLineEdit:focus, QTextEdit:focus, QPlainTextEdit:focus, QSpinBox:focus, QDoubleSpinBox:focus {
  border: 1.5px solid @gold; }
QLineEdit[error="true"], QTextEdit[error="true"], QPlainTextEdit[error="true"] { border: 1.5px solid @error; }
QLineEdit:disabled, QTextEdit:disabled, QPlainTextEdit:disabled, QSpinBox:disabled, QDoubleSpinBox:disabled,
QComboBox:disabled { background: @bg; color: @hint; border: 1px solid @divider; }
QComboBox { background: @surface; color: @text; border: 1px solid @border; border-radius: 8px; padding: 14px;
  font-family: "@sans"; font-size: @fieldsizepx; }
QComboBox:focus { border: 1.5px solid @gold; }
QComboBox::drop-down { border: none; width: 28px; }
QComboBox QAbstractItemView { background: @card; color: @text; border: 1px solid @border;
  selection-background-color: @border; outline: none; }
QPushButton { background: @gold; color: @bg; border: none; border-radius: 8px; padding: 14px 24px;
  font-family: "@sans"; font-size: 14px; font-weight: 600; }
QPushButton:disabled { background: @border; color: @hint; }
QPushButton[variant="outlined"] { background: transparent; color: @text; border: 1px solid @border; font-weight: 500; }
QPushButton[variant="text"] { background: transparent; color: @gold; border: none; padding: 8px 16px; font-weight: 500; }
QPushButton[variant="fab"] { border-radius: 16px; padding: 16px; }
QPushButton[variant="outlined"]:disabled { color: @hint; border: 1px solid @divider; }
QPushButton[variant="text"]:disabled { color: @hint; }
QPushButton:focus { outline: 2px solid @bg; outline-radius: 5px; }
QPushButton[variant="text"]:focus, QPushButton[variant="outlined"]:focus { outline: 2px solid @gold; }
QFrame[card="true"] { background: @card; border: 1px solid @border; border-radius: 8px; }
QFrame[divider="true"] { background: @divider; border: none; min-height: 1px; max-height: 1px; }
QMenu { background: @card; color: @text; border: 1px solid @border; border-radius: 8px; padding: 4px;
  font-family: "@sans"; font-size: 14px; }
QMenu::item { padding: 8px 16px; border-radius: 4px; }
QMenu::item:selected { background: @border; }
QToolTip { background: @card; color: @text; border: 1px solid @border; }
QScrollBar:vertical { background: transparent; width: 8px; margin: 0; }
QScrollBar::handle:vertical { background: @border; border-radius: 4px; min-height: 24px; }
QScrollBar:horizontal { background: transparent; height: 8px; margin: 0; }
QScrollBar::handle:horizontal { background: @border; border-radius: 4px; min-width: 24px; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }
)");
    // Replacement is plain text search, so no placeholder may be the beginning of another: with a
    // new "@textSoft", the "@text" step would consume its first part and leave "Soft" behind the
    // colour. Here "@fieldsizepx" turns into "16px", the unit being part of the template.
    css.replace(QStringLiteral("@fieldsize"), QString::number(fieldPixelSize));
    css.replace(QStringLiteral("@surface"), hex(AppColors::surface));
    css.replace(QStringLiteral("@text"), hex(AppColors::textPrimary));
    css.replace(QStringLiteral("@border"), hex(AppColors::border));
    css.replace(QStringLiteral("@sans"), AppFonts::sans);
    css.replace(QStringLiteral("@gold"), hex(AppColors::gold));
    css.replace(QStringLiteral("@bg"), hex(AppColors::background));
    css.replace(QStringLiteral("@error"), hex(AppColors::error));
    css.replace(QStringLiteral("@card"), hex(AppColors::card));
    css.replace(QStringLiteral("@divider"), hex(AppColors::divider));
    css.replace(QStringLiteral("@hint"), hex(AppColors::textHint));
    return css;
}

QPalette palette()
{
    QPalette p;
    // Without a colour group, setColor() writes the active, inactive and disabled groups alike.
    const auto set = [&p](QPalette::ColorRole role, QRgb rgb) { p.setColor(role, QColor(rgb)); };
    set(QPalette::Window, AppColors::background);
    set(QPalette::WindowText, AppColors::textPrimary);
    set(QPalette::Base, AppColors::surface);
    set(QPalette::AlternateBase, AppColors::card);
    set(QPalette::Text, AppColors::textPrimary);
    set(QPalette::Button, AppColors::card);
    set(QPalette::ButtonText, AppColors::textPrimary);
    set(QPalette::BrightText, AppColors::error);
    set(QPalette::Highlight, AppColors::gold);
    set(QPalette::HighlightedText, AppColors::background);
    set(QPalette::PlaceholderText, AppColors::textHint);
    set(QPalette::ToolTipBase, AppColors::card);
    set(QPalette::ToolTipText, AppColors::textPrimary);
    set(QPalette::Link, AppColors::gold);
    set(QPalette::LinkVisited, AppColors::gold);
    set(QPalette::Light, AppColors::border);
    set(QPalette::Midlight, AppColors::border);
    set(QPalette::Mid, AppColors::divider);
    set(QPalette::Dark, AppColors::background);
    set(QPalette::Shadow, 0xFF000000);
    // Has to follow the calls above, which also fill the disabled group and would otherwise
    // overwrite the hint colour that greys out disabled text.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        p.setColor(QPalette::Disabled, role, QColor(AppColors::textHint));
    }
    return p;
}

} // namespace

// Replaces the family list and the size but keeps the other attributes of `base`, such as weight
// or italics. Setting a pixel size also overrides a point size that `base` may carry.
QFont fieldFont(const QFont& base)
{
    QFont font = base;
    font.setFamilies({AppFonts::sans});
    font.setPixelSize(fieldPixelSize);
    return font;
}

AppTheme buildAppTheme()
{
    using AppFonts::sans;
    const QRgb primary = AppColors::textPrimary;
    const QRgb secondary = AppColors::textSecondary;
    AppTheme theme;
    // Calls the helper function above, not the member of the same name.
    theme.palette = palette();
    theme.font = QFont(sans);
    theme.font.setPixelSize(14);
    theme.styleSheet = styleSheet();
    // Filled by position, in the order AppTextTheme declares its fields: three each of display,
    // headline, title, body and label, from large to small. The tenth entry, 16 px at weight 400,
    // is therefore bodyLarge. All entries have the same type, so two swapped rows would still
    // compile. A row without a fifth value has letter spacing 0.
    theme.text = AppTextTheme{
        {sans, 32, 700, primary, -0.5},
        {sans, 28, 600, primary, -0.3},
        {sans, 36, 400, primary},
        {sans, 24, 600, primary},
        {sans, 20, 600, primary},
        {sans, 24, 400, primary},
        {sans, 18, 600, primary},
        {sans, 16, 500, primary},
        {sans, 14, 500, primary, 0.1},
        {sans, 16, 400, primary},
        {sans, 14, 400, secondary},
        {sans, 12, 400, secondary},
        {sans, 14, 500, primary},
        {sans, 12, 500, primary, 0.5},
        {sans, 11, 500, primary, 0.5},
    };
    theme.appBarTitle = {sans, 18, 600, primary};
    return theme;
}

// Needs an existing QApplication, as the last three steps go through qApp.
void AppTheme::apply(const AppTheme& theme)
{
    // The style comes first because switching styles can reset the application palette, which
    // would undo the next line. QApplication takes ownership of the created style.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(theme.palette);
    QApplication::setFont(theme.font);
    qApp->setStyleSheet(theme.styleSheet);
    pressButtonsOnEnter(*qApp);
    followKeyboardUse(*qApp);
}
