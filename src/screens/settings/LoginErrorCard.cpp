/*
 * Shows why a login failed, in a colour that fits the kind of error, with a link where a portal
 * page can help. loginErrorLook() maps the kind to colour, link text and path, and showError()
 * applies that look to widgets the constructor made once. A click on the link only emits the
 * stored path; opening the page is up to the listener.
 */
#include "screens/settings/LoginErrorCard.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "screens/settings/SettingsParts.h"
#include "ui/theme/AppColors.h"
#include "ui/theme/AppFonts.h"
#include "ui/theme/AppIcons.h"
#include "ui/widgets/PlainLabel.h"

LoginErrorLook loginErrorLook(std::optional<AuthErrorType> type)
{
    if (!type) {
        return {AppColors::error, {}, {}};
    }
    switch (*type) {
    case AuthErrorType::accountPendingConfirmation:
        return {AppColors::warning, QStringLiteral("Resend confirmation email"),
            QStringLiteral("/resend-confirmation")};
    case AuthErrorType::passwordNotSet:
        return {AppColors::warning, QStringLiteral("Set password on web portal"),
            QStringLiteral("/set-password")};
    case AuthErrorType::networkError:
        // A warning like the two above, but with no link, since a portal page cannot mend a
        // connection.
        return {AppColors::warning, {}, {}};
    // These kinds are listed instead of using a default, so a compiler that checks enum switches
    // can point out a new kind. They share the plain error look below.
    case AuthErrorType::accountDeactivated:
    case AuthErrorType::invalidCredentials:
    case AuthErrorType::unknown:
        break;
    }
    return {AppColors::error, {}, {}};
}

LoginErrorCard::LoginErrorCard(QWidget* parent)
    : TintedBox(Qt::transparent, Qt::transparent, 8, parent)
{
    setObjectName(QStringLiteral("settings_login_error"));
    setBorderWidth(1);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(6);
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    m_icon = makeGlyphLabel(AppIcons::warningCircle, 18, QColor(AppColors::error), this);
    row->addWidget(m_icon, 0, Qt::AlignTop);
    // The portal writes some of these texts: shown as they stand, never as markup.
    m_message = makePlainLabel({}, AppFonts::sansFont(13, 500), QColor(AppColors::error), this);
    m_message->setObjectName(QStringLiteral("settings_login_error_text"));
    m_message->setWordWrap(true);
    // Together with word wrap this lets the message take the width the row has and grow downwards.
    m_message->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(m_message, 1);
    column->addLayout(row);
    m_action = SettingsParts::link({}, AppIcons::arrowSquareOut, this);
    m_action->setObjectName(QStringLiteral("settings_login_error_action"));
    m_action->hide();
    // The path is read at the moment of the click, so this one connection serves whichever error
    // was shown last.
    connect(m_action, &QPushButton::clicked, this, [this] { Q_EMIT portalPageRequested(m_path); });
    column->addWidget(m_action);
}

QString LoginErrorCard::message() const
{
    return m_message->fullText();
}

void LoginErrorCard::showError(const QString& message, std::optional<AuthErrorType> type)
{
    const LoginErrorLook look = loginErrorLook(type);
    // Recolours only on a change. m_colour starts at 0, so the first opaque colour always differs
    // and gives the box its fill and border, which the constructor left transparent.
    if (look.colour != m_colour) {
        m_colour = look.colour;
        setColors(AppColors::withAlpha(look.colour, 0.10), AppColors::withAlpha(look.colour, 0.30));
        SettingsParts::setTextColour(m_icon, QColor(look.colour));
        SettingsParts::setTextColour(m_message, QColor(look.colour));
    }
    m_message->setText(message);
    m_path = look.portalPath;
    m_action->setText(look.actionText);
    // An empty text means no link, so a link left from an earlier error disappears here.
    m_action->setVisible(!look.actionText.isEmpty());
}
