/*
 * Shows the company connection: a header with the status, then either the access level or the
 * login form. The constructor builds all parts once, and render() later shows, hides and fills
 * them from the controller, so it has to run again after the controller's state changes. Typing
 * goes the other way, from the fields into the controller's setters. Login, disconnect and portal
 * pages are only requested through signals. resizeEvent() moves the Disconnect button when the
 * card becomes narrow or wide.
 */
#include "screens/settings/SettingsCompanyCard.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/controllers/SettingsScreenController.h"
#include "screens/settings/LoginErrorCard.h"
#include "screens/settings/SettingsParts.h"
#include "ui/theme/AppColors.h"
#include "ui/theme/AppFonts.h"
#include "ui/theme/AppIcons.h"
#include "ui/widgets/InlineSpinner.h"
#include "ui/widgets/KeyboardFocusRing.h"
#include "ui/widgets/PhosphorIcon.h"
#include "ui/widgets/PlainLabel.h"

namespace {

// Written as 0xAARRGGBB, with FF in front for full opacity. Green stands for connected and for
// full access, grey for not connected.
constexpr QRgb kGreen = 0xFF4CAF50;
constexpr QRgb kGrey = 0xFF616161;
constexpr QRgb kRed = 0xFFF44336;
// Below this card width Disconnect moves under the status: 419 is narrow, 420 is not.
constexpr int kNarrowWidth = 420;

} // namespace

// Only the structure is made here. Access level and login form are both in the column, and
// render() decides which of them is visible.
SettingsCompanyCard::SettingsCompanyCard(SettingsScreenController* controller, QWidget* parent)
    : TintedBox(AppColors::card, AppColors::border, 12, parent)
    , m_controller(controller)
{
    setObjectName(QStringLiteral("settings_company_card"));
    auto* column = new QVBoxLayout(this);
    // One pixel on each side keeps the children off the card's border.
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);

    // The radius is the card's 12 less the 1 pixel margin, so the banner's upper corners follow
    // the inside of the border.
    m_banner = new TintedBox(AppColors::withAlpha(AppColors::error, 0.12), Qt::transparent, 11, this);
    m_banner->setTopCornersOnly(true);
    m_banner->setObjectName(QStringLiteral("settings_company_invalid"));
    auto* banner = new QHBoxLayout(m_banner);
    banner->setContentsMargins(16, 12, 16, 12);
    banner->setSpacing(10);
    banner->addWidget(
        makeGlyphLabel(AppIcons::warning, 20, QColor(AppColors::error), m_banner), 0, Qt::AlignTop);
    auto* bannerTexts = new QVBoxLayout;
    bannerTexts->setSpacing(2);
    bannerTexts->addWidget(makePlainLabel(QStringLiteral("Company No Longer Available"),
        AppFonts::sansFont(14, 600), QColor(AppColors::error), m_banner));
    PlainLabel* bannerText = makePlainLabel(
        QStringLiteral(
            "This company no longer exists in our records. Please contact your administrator or disconnect."),
        AppFonts::sansFont(13), QColor(AppColors::textSecondary), m_banner);
    bannerText->setWordWrap(true);
    // The long sentence wraps to the card's width instead of setting a minimum for it.
    bannerText->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    bannerTexts->addWidget(bannerText);
    banner->addLayout(bannerTexts, 1);
    column->addWidget(m_banner);

    column->addWidget(buildHeader());
    column->addWidget(SettingsParts::divider(this));
    column->addWidget(buildAccess());
    column->addWidget(buildLoginForm());
}

QWidget* SettingsCompanyCard::buildHeader()
{
    m_header = new TintedBox(Qt::transparent, Qt::transparent, 11, this);
    m_header->setObjectName(QStringLiteral("settings_company_header"));
    auto* column = new QVBoxLayout(m_header);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(12);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    column->addLayout(row);
    // Both layouts are kept because resizeEvent() moves the Disconnect button between them.
    m_headerRow = row;
    m_headerColumn = column;
    // A radius of 20 on a box of 40 by 40 makes a circle.
    m_statusIcon = new TintedBox(Qt::transparent, Qt::transparent, 20, m_header);
    m_statusIcon->setFixedSize(40, 40);
    auto* iconLayout = new QVBoxLayout(m_statusIcon);
    iconLayout->setContentsMargins(0, 0, 0, 0);
    m_statusGlyph = makeGlyphLabel(AppIcons::plugs, 20, QColor(kGrey), m_statusIcon);
    iconLayout->addWidget(m_statusGlyph);
    row->addWidget(m_statusIcon, 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_status = makePlainLabel({}, AppFonts::sansFont(16, 600), QColor(AppColors::textPrimary), m_header);
    m_status->setObjectName(QStringLiteral("settings_connection_status"));
    texts->addWidget(m_status);
    // The company's line gives way first on a narrow window: its name is cut, the badge stays.
    auto* companyLine = new QHBoxLayout;
    companyLine->setSpacing(8);
    // Named by whoever set the company up: plain text, one line.
    m_companyName = makePlainLabel({}, AppFonts::sansFont(13), QColor(AppColors::textSecondary), m_header, 1);
    m_companyName->setObjectName(QStringLiteral("settings_company_name"));
    // Name and badge sit side by side with the stretch after them, so the badge follows a short
    // name directly instead of going to the far edge.
    companyLine->addWidget(m_companyName);
    m_admin = SettingsParts::badge(QStringLiteral("Admin"), AppColors::gold, m_header);
    m_admin->setObjectName(QStringLiteral("settings_admin_badge"));
    companyLine->addWidget(m_admin);
    companyLine->addStretch(1);
    texts->addLayout(companyLine);
    row->addLayout(texts, 1);

    m_disconnect = new QPushButton(QStringLiteral("Disconnect"), m_header);
    m_disconnect->setObjectName(QStringLiteral("settings_disconnect"));
    m_disconnect->setCursor(Qt::PointingHandCursor);
    m_disconnect->setIcon(phosphorGlyphIcon(AppIcons::signOut, 16, 14, 0xFFFFFFFF, devicePixelRatioF()));
    // The style sheet draws the whole button, so it needs a focus mark of its own: the border
    // grows from 1 to 2 pixels and takes the text colour.
    m_disconnect->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: white; border: 1px solid %2;"
                       " border-radius: 8px; padding: 8px 14px; font-size: 13px; }"
                       "QPushButton:focus { border: 2px solid %3; outline: none; }")
            .arg(
                QColor(kRed).name(), QColor(AppColors::error).name(), QColor(AppColors::textPrimary).name()));
    // Passes the click on as a signal; nothing is disconnected or asked here.
    connect(m_disconnect, &QPushButton::clicked, this, &SettingsCompanyCard::disconnectRequested);
    row->addWidget(m_disconnect, 0, Qt::AlignVCenter);
    return m_header;
}

void SettingsCompanyCard::resizeEvent(QResizeEvent* event)
{
    TintedBox::resizeEvent(event);
    // On a narrow window Disconnect goes under the status, so that the company's name keeps its room.
    const bool narrow = width() < kNarrowWidth;
    // Resizing sends many events, and the layouts are touched only when the width crosses the
    // limit.
    if (narrow == m_narrow) {
        return;
    }
    m_narrow = narrow;
    // The button is taken out of both layouts, since removing a widget from a layout that does not
    // hold it does nothing. It stays a child of the header throughout, so it is never without a
    // parent.
    m_headerRow->removeWidget(m_disconnect);
    m_headerColumn->removeWidget(m_disconnect);
    if (narrow) {
        m_headerColumn->addWidget(m_disconnect);
    } else {
        m_headerRow->addWidget(m_disconnect, 0, Qt::AlignVCenter);
    }
}

// The access value and the count are created empty; render() fills them while connected.
QWidget* SettingsCompanyCard::buildAccess()
{
    m_access = new QWidget(this);
    auto* column = new QVBoxLayout(m_access);
    column->setContentsMargins(16, 14, 16, 16);
    column->setSpacing(8);
    column->addWidget(SettingsParts::fieldLabel(QStringLiteral("Access Level"), m_access));
    auto* rowBox = new TintedBox(AppColors::surface, AppColors::border, 8, m_access);
    auto* row = new QHBoxLayout(rowBox);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(10);
    row->addWidget(makeGlyphLabel(AppIcons::shieldCheck, 16, QColor(AppColors::textSecondary), rowBox));
    row->addWidget(makePlainLabel(
        QStringLiteral("Access Type"), AppFonts::sansFont(14), QColor(AppColors::textPrimary), rowBox));
    row->addStretch(1);
    m_accessValue = makePlainLabel({}, AppFonts::sansFont(14, 600), QColor(kGreen), rowBox);
    m_accessValue->setObjectName(QStringLiteral("settings_access_type"));
    row->addWidget(m_accessValue);
    column->addWidget(rowBox);

    // Visible only for limited access, where it carries the controller's count text.
    m_limitedBox = new TintedBox(AppColors::withAlpha(AppColors::warning, 0.10),
        AppColors::withAlpha(AppColors::warning, 0.30), 8, m_access);
    auto* limited = new QHBoxLayout(m_limitedBox);
    limited->setContentsMargins(14, 10, 14, 10);
    limited->setSpacing(10);
    limited->addWidget(makeGlyphLabel(AppIcons::lock, 16, QColor(AppColors::warning), m_limitedBox));
    m_limitedCount
        = makePlainLabel({}, AppFonts::sansFont(13, 500), QColor(AppColors::warning), m_limitedBox);
    m_limitedCount->setObjectName(QStringLiteral("settings_access_count"));
    limited->addWidget(m_limitedCount, 1);
    column->addWidget(m_limitedBox);
    return m_access;
}

QWidget* SettingsCompanyCard::buildLoginForm()
{
    m_form = new QWidget(this);
    m_form->setObjectName(QStringLiteral("settings_login_form"));
    auto* column = new QVBoxLayout(m_form);
    column->setContentsMargins(16, 14, 16, 16);
    column->setSpacing(8);

    column->addWidget(SettingsParts::fieldLabel(QStringLiteral("Company Code"), m_form));
    m_code = SettingsParts::textField(QStringLiteral("settings_company_code"),
        QStringLiteral("Enter company code"), AppIcons::buildings, m_form);
    // These are hints for on-screen keyboards and enforce nothing; the handler below makes the
    // capitals.
    m_code->setInputMethodHints(Qt::ImhPreferUppercase | Qt::ImhNoPredictiveText);
    // textEdited fires for the user's typing but not for setText(), so the handler does not call
    // itself, and render() can fill the field without writing back to the controller.
    connect(m_code, &QLineEdit::textEdited, this, [this](const QString& text) {
        // Shown in capitals as it is typed, the cursor staying where the letter went in.
        const int cursor = m_code->cursorPosition();
        const QString upper = text.toUpper();
        if (upper != text) {
            m_code->setText(upper);
            // setText() puts the cursor at the end. Typing "b" between "A" and "C" gives "AbC"
            // with the cursor at 2; the text becomes "ABC" and the cursor returns from 3 to 2. The
            // minimum keeps the position inside the new text, as upper case can differ in length.
            m_code->setCursorPosition(qMin(cursor, int(upper.size())));
        }
        if (m_controller) {
            m_controller->setCompanyCode(upper);
        }
    });
    // The password field is created further down, which is fine because the member is read when
    // Enter is pressed. The Tab reason makes the field select its content, as tabbing into it
    // would.
    connect(m_code, &QLineEdit::returnPressed, this, [this] { m_password->setFocus(Qt::TabFocusReason); });
    column->addWidget(m_code);
    column->addSpacing(6);

    column->addWidget(SettingsParts::fieldLabel(QStringLiteral("Password"), m_form));
    m_password = SettingsParts::textField(QStringLiteral("settings_password"),
        QStringLiteral("Enter your password"), AppIcons::lockKey, m_form);
    m_password->setEchoMode(QLineEdit::Password);
    // This icon is the starting one; render() replaces it to match the controller and the screen's
    // pixel ratio.
    m_reveal = m_password->addAction(
        phosphorGlyphIcon(AppIcons::eye, 18, 16, AppColors::textSecondary), QLineEdit::TrailingPosition);
    m_reveal->setObjectName(QStringLiteral("settings_password_reveal"));
    m_reveal->setToolTip(QStringLiteral("Show password"));
    // Only the controller's flag is flipped here. The echo mode, icon and tooltip follow in
    // render().
    connect(m_reveal, &QAction::triggered, this, [this] {
        if (m_controller) {
            m_controller->toggleObscurePassword();
        }
    });
    connect(m_password, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (m_controller) {
            m_controller->setPassword(text);
        }
    });
    connect(m_password, &QLineEdit::returnPressed, this, [this] {
        // Enter does nothing while the form is incomplete.
        if (m_controller && m_controller->isFormComplete()) {
            Q_EMIT loginRequested();
        }
    });
    column->addWidget(m_password);
    // The field draws its eye as a button of its own that takes no focus: a keyboard user Tabs to it too.
    for (auto* button : m_password->findChildren<QToolButton*>()) {
        // A line edit makes a tool button for each action it shows, so the right one is recognised
        // by its action.
        if (button->defaultAction() == m_reveal) {
            // Kept so that render() can update the accessible name as the password is shown or
            // hidden.
            m_revealButton = button;
            button->setObjectName(QStringLiteral("settings_password_reveal_button"));
            button->setFocusPolicy(Qt::TabFocus);
            button->setAccessibleName(QStringLiteral("Show password"));
            new KeyboardFocusRing(button, QColor(AppColors::surface), Qt::transparent, 4);
        }
    }

    m_error = new LoginErrorCard(m_form);
    // Signal to signal: the card passes on the path of the error's link, so listeners need not
    // know the inner card.
    connect(m_error, &LoginErrorCard::portalPageRequested, this, &SettingsCompanyCard::portalPageRequested);
    column->addSpacing(4);
    column->addWidget(m_error);
    column->addSpacing(8);

    m_login = new QPushButton(QStringLiteral("Login"), m_form);
    m_login->setObjectName(QStringLiteral("settings_login"));
    m_login->setCursor(Qt::PointingHandCursor);
    m_login->setMinimumHeight(48);
    // A child of the button but in no layout, so render() has to place it by hand.
    m_loginSpinner = new InlineSpinner(20, 2.5, m_login);
    m_loginSpinner->hide();
    connect(m_login, &QPushButton::clicked, this, &SettingsCompanyCard::loginRequested);
    column->addWidget(m_login);

    QPushButton* join
        = SettingsParts::link(QStringLiteral("Don't Have A Code?"), AppIcons::arrowSquareOut, m_form);
    join->setObjectName(QStringLiteral("settings_join"));
    // Uses the same signal as the error's link, with a fixed path.
    connect(
        join, &QPushButton::clicked, this, [this] { Q_EMIT portalPageRequested(QStringLiteral("/join")); });
    column->addWidget(join, 0, Qt::AlignHCenter);
    return m_form;
}

// Brings every part in line with the controller. It sets each state outright, shown or hidden, so
// it can be called any number of times and in any order of states.
void SettingsCompanyCard::render()
{
    if (!m_controller) {
        return;
    }
    const SettingsScreenController& c = *m_controller;
    const bool connected = c.isConnected();
    // Settings may be absent here, and a card without them counts as valid.
    const bool invalid = c.settings() && c.settings()->companyInvalid;

    setColors(AppColors::card, invalid ? QColor(AppColors::error) : QColor(AppColors::border));
    setBorderWidth(invalid ? 1 : 0.5);
    m_banner->setVisible(invalid);
    m_header->setTopCornersOnly(true);
    // Invalid is tested first, so a company that is gone gets the red tint even while still
    // connected.
    m_header->setColors(invalid ? AppColors::withAlpha(AppColors::error, 0.05)
            : connected         ? AppColors::withAlpha(kGreen, 0.10)
                                : QColor(Qt::transparent),
        Qt::transparent);
    const QRgb statusColour = connected ? kGreen : kGrey;
    m_statusIcon->setColors(AppColors::withAlpha(statusColour, 0.18), Qt::transparent);
    SettingsParts::setTextColour(m_statusGlyph, QColor(statusColour));
    m_statusGlyph->setText(AppFonts::iconText(connected ? AppIcons::plugsConnected : AppIcons::plugs));
    m_status->setText(connected ? QStringLiteral("Connected") : QStringLiteral("Not Connected"));
    // Settings are read without a check only once connected is true, so a connected controller
    // must have them.
    m_admin->setVisible(connected && c.settings()->isCompanyAdmin);
    const QString company = c.companyName().value_or(QString());
    m_companyName->setText(company);
    // A connection without a name leaves the line out instead of showing it blank.
    m_companyName->setVisible(connected && !company.isEmpty());
    m_disconnect->setVisible(connected);

    m_access->setVisible(connected);
    // While disconnected these keep their old values, which do not show because the whole section
    // is hidden.
    if (connected) {
        const bool limited = c.settings()->accessType == AccessType::limited;
        m_accessValue->setText(limited ? QStringLiteral("Limited") : QStringLiteral("Full"));
        SettingsParts::setTextColour(m_accessValue, QColor(limited ? AppColors::warning : kGreen));
        m_limitedBox->setVisible(limited);
        m_limitedCount->setText(c.accessCountText());
    }

    m_form->setVisible(!connected);
    // Set only when different, because setText() moves the cursor to the end and drops the
    // selection and undo steps. While the user types, field and controller normally agree and the
    // cursor stays.
    if (m_code->text() != c.companyCode()) {
        m_code->setText(c.companyCode());
    }
    if (m_password->text() != c.password()) {
        m_password->setText(c.password());
    }
    m_password->setEchoMode(c.obscurePassword() ? QLineEdit::Password : QLineEdit::Normal);
    // The eye offers what a click will do: open while the password is hidden, crossed out while it
    // is shown.
    m_reveal->setIcon(phosphorGlyphIcon(c.obscurePassword() ? AppIcons::eye : AppIcons::eyeSlash, 18, 16,
        AppColors::textSecondary, devicePixelRatioF()));
    m_reveal->setToolTip(
        c.obscurePassword() ? QStringLiteral("Show password") : QStringLiteral("Hide password"));
    // The button exists only if the search in buildLoginForm() found it. Its name is copied from
    // the tooltip, so a screen reader hears the same action.
    if (m_revealButton)
        m_revealButton->setAccessibleName(m_reveal->toolTip());
    m_error->setVisible(c.errorMessage().has_value());
    // A hidden card keeps its last message; the text and link are replaced when there is a new
    // one.
    if (c.errorMessage()) {
        m_error->showError(*c.errorMessage(), c.errorType());
    }
    m_login->setEnabled(!c.isBusy() && c.isFormComplete());
    // The text gives way to the spinner while busy, and the line above disables the button for
    // that time.
    m_login->setText(c.isBusy() ? QString() : QStringLiteral("Login"));
    m_loginSpinner->setVisible(c.isBusy());
    // Half of the space left over on each side centres it: a spinner 20 high in a button 48 high
    // starts at 14. The place is worked out from the sizes at this call.
    m_loginSpinner->move(
        (m_login->width() - m_loginSpinner->width()) / 2, (m_login->height() - m_loginSpinner->height()) / 2);
}

// Returned as a plain QWidget, so callers can reach the link without depending on the error card's
// type. It exists from construction on, even while hidden.
QWidget* SettingsCompanyCard::errorActionLink() const
{
    return m_error->actionLink();
}
