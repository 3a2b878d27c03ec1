/*
 * Puts the settings page together and runs its flows. The cards only emit requests; the screen
 * answers them by starting a coroutine (login, saveEmail or disconnect) that calls the controller,
 * asks the user where needed and reports the outcome by snack bar and focus. What the page shows
 * takes the other way: the controller's changed signal leads to render, which has each card read
 * the state anew. The screen can be closed while a flow waits, so each flow checks a QPointer to
 * it after a co_await before touching a member.
 */
#include "screens/settings/SettingsScreen.h"

#include <QDesktopServices>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "cloud/backend/BackendUrl.h"
#include "core/controllers/AccountConnection.h"
#include "core/controllers/SettingsScreenController.h"
#include "core/controllers/SyncStatusSectionController.h"
#include "core/services/CoreProviders.h"
#include "core/services/ServiceProviders.h"
#include "core/settings/AccountDeployment.h"
#include "core/tasks/Detached.h"
#include "screens/settings/DisconnectDialog.h"
#include "screens/settings/LoginErrorCard.h"
#include "screens/settings/ReplaceAuditsDialog.h"
#include "screens/settings/SettingsCompanyCard.h"
#include "screens/settings/SettingsDeviceCard.h"
#include "screens/settings/SettingsParts.h"
#include "screens/settings/SettingsUserCard.h"
#include "ui/overlays/Overlays.h"
#include "ui/syncstatus/SyncStatusSection.h"
#include "ui/theme/AppColors.h"
#include "ui/widgets/AppBar.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/PulsingLogo.h"

Q_LOGGING_CATEGORY(lcSettingsView, "vorda.settingsscreen")

namespace {

constexpr QRgb kGreen = 0xFF4CAF50;
// Wide windows keep the cards at a readable width, centred.
constexpr int kMaxContentWidth = 640;

// Options for a snack bar with coloured text, on show for four seconds unless the caller gives
// another time; the notice after a login asks for six.
SnackBarOptions coloured(QRgb colour, int durationMs = 4000)
{
    SnackBarOptions options;
    options.textColor = QColor(colour);
    options.durationMs = durationMs;
    return options;
}

} // namespace

// Joins the two as text, so the path has to bring its own leading slash. The base first loses its
// query, its fragment and all slashes at its end: one that ends in "/portal//?a=1" gives
// "/portal/signup" for the path "/signup". An empty or refused base gives nullopt, and the caller
// opens nothing.
std::optional<QUrl> portalPageUrl(const QUrl& portalBase, const QString& path)
{
    if (portalBase.isEmpty() || !isAllowedBackendUrl(portalBase)) {
        return std::nullopt;
    }
    QString base = portalBase.toString(QUrl::RemoveQuery | QUrl::RemoveFragment);
    while (base.endsWith(u'/')) {
        base.chop(1);
    }
    return QUrl(base + path);
}

// The order matters here: the controller comes before buildPage, which hands it to the cards, and
// both the page and the changed connection exist before the first refresh, whose result could
// otherwise arrive with nothing to render it.
SettingsScreen::SettingsScreen(const ScreenContext& context, QWidget* parent)
    : Screen(context, parent)
{
    setObjectName(QStringLiteral("settings_screen"));
    SettingsScreenController::Deps deps;
    deps.store = providers().read(settingsStoreProvider);
    deps.company = providers().read(currentCompanyProvider);
    deps.connection = providers().read(accountConnectionProvider);
    m_controller = new SettingsScreenController(std::move(deps), this);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(new AppBar(QStringLiteral("Settings"), this));
    m_body = new QStackedWidget(this);
    // The loading view has to be added first: render selects it by index 0, but the page by its
    // pointer.
    m_body->addWidget(loadingLogoView(m_body));
    m_page = new QScrollArea(m_body);
    m_page->setObjectName(QStringLiteral("settings_page"));
    m_page->setWidgetResizable(true);
    m_page->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A click beside the fields must not take the keyboard out of one: leaving the e-mail field saves it.
    m_page->setFocusPolicy(Qt::NoFocus);
    m_page->setWidget(buildPage());
    m_body->addWidget(m_page);
    root->addWidget(m_body, 1);

    connect(m_controller, &SettingsScreenController::changed, this, &SettingsScreen::render);
    m_controller->refresh();
}

SettingsScreen::~SettingsScreen() = default;

QWidget* SettingsScreen::build(const ScreenContext& context)
{
    return new SettingsScreen(context);
}

// Builds the cards once, top to bottom, and wires their signals to the flows. Nothing is filled in
// here; render does that when the controller has loaded.
QWidget* SettingsScreen::buildPage()
{
    auto* page = new QWidget;
    auto* outer = new QHBoxLayout(page);
    outer->setContentsMargins(16, 16, 16, 24);
    auto* content = new QWidget(page);
    // A layout centres a widget that may not fill its cell. In a page 1000 wide the margins leave
    // 968, the content takes 640 of it and 164 stay free on either side.
    content->setMaximumWidth(kMaxContentWidth);
    outer->addWidget(content);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The gap goes above a section and only when something precedes it, so the first title sits
    // right at the page's top margin.
    const auto section = [column, content](const QString& title, QWidget* body) {
        if (column->count() > 0) {
            column->addSpacing(24);
        }
        column->addWidget(SettingsParts::sectionHeader(title, content));
        column->addSpacing(12);
        column->addWidget(body);
    };

    m_user = new SettingsUserCard(m_controller, content);
    connect(m_controller, &SettingsScreenController::emailRefused, this, [this] {
        showSnackBar(this, QStringLiteral("Email not authorized for this company. Disconnecting..."),
            coloured(AppColors::error));
    });
    connect(m_user, &SettingsUserCard::saveEmailRequested, this,
        [this] { start(saveEmail(), "[Settings] Saving the e-mail failed:"); });
    // Enter in the e-mail field leads on to the login form, but only while that form is of use.
    // m_company is created further down; the lambda reads it when the signal fires, not now.
    connect(m_user, &SettingsUserCard::emailSubmitted, this, [this] {
        if (!m_controller->isConnected()) {
            m_company->companyCodeField()->setFocus(Qt::TabFocusReason);
        }
    });
    section(QStringLiteral("User Information"), m_user);

    m_company = new SettingsCompanyCard(m_controller, content);
    connect(m_company, &SettingsCompanyCard::loginRequested, this,
        [this] { start(login(), "[Settings] Login failed:"); });
    connect(m_company, &SettingsCompanyCard::disconnectRequested, this,
        [this] { start(disconnect(), "[Settings] Disconnect failed:"); });
    connect(m_company, &SettingsCompanyCard::portalPageRequested, this, &SettingsScreen::openPortalPage);
    section(QStringLiteral("Cloud Sync"), m_company);

    m_device = new SettingsDeviceCard(content);
    section(QStringLiteral("Device Information"), m_device);

    m_syncSection = new QWidget(content);
    m_syncSection->setObjectName(QStringLiteral("settings_sync_section"));
    auto* syncColumn = new QVBoxLayout(m_syncSection);
    // This section brings its gap of 24 as its own top margin instead of going through the helper
    // above: hidden while disconnected, it then takes title and gap with it and leaves no hole in
    // the column.
    syncColumn->setContentsMargins(0, 24, 0, 0);
    syncColumn->setSpacing(12);
    syncColumn->addWidget(SettingsParts::sectionHeader(QStringLiteral("Sync Status"), m_syncSection));
    // "No internet connection" after Sync Now: the login form's card is not shown while connected,
    // so the section has a card of its own.
    m_syncError = new LoginErrorCard(m_syncSection);
    m_syncError->setObjectName(QStringLiteral("settings_sync_error"));
    m_syncError->hide();
    syncColumn->addWidget(m_syncError);
    m_syncState = new SyncStatusSectionController(SyncStatusSectionController::depsFrom(providers()), this);
    // No message hides the card again, so an error goes away as soon as the section's controller
    // clears it.
    connect(m_syncState, &SyncStatusSectionController::errorMessageChanged, this,
        [this](const std::optional<QString>& message) {
            m_syncError->setVisible(message.has_value());
            if (message) {
                m_syncError->showError(*message, AuthErrorType::networkError);
            }
        });
    syncColumn->addWidget(new SyncStatusSection(m_syncState, m_syncSection));
    column->addWidget(m_syncSection);
    // Takes up the spare height of a tall window, so that the cards stay together at the top.
    column->addStretch(1);

    // Tab runs top to bottom: the e-mail, then the login form (the error card's portal link, when it
    // shows, before Login as on screen), then the device rows.
    setTabOrder(m_user->emailField(), m_company->companyCodeField());
    setTabOrder(m_company->companyCodeField(), m_company->passwordField());
    QWidget* afterPassword = m_company->passwordField();
    // The eye can be missing; the chain then runs from the password straight to the error card's
    // link.
    if (QWidget* eye = m_company->revealButton()) {
        setTabOrder(afterPassword, eye);
        afterPassword = eye;
    }
    setTabOrder(afterPassword, m_company->errorActionLink());
    setTabOrder(m_company->errorActionLink(), m_company->loginButton());
    return page;
}

// Runs on each change the controller reports. While it loads, only the logo shows and the cards
// are left untouched, as there are no settings to read yet.
void SettingsScreen::render()
{
    if (m_controller->isLoading()) {
        m_body->setCurrentIndex(0);
        return;
    }
    m_body->setCurrentWidget(m_page);
    m_user->render();
    m_company->render();
    m_device->render(m_controller->settings());
    const bool connected = m_controller->isConnected();
    // The test needs the section's state from before this render, so it has to come ahead of
    // setVisible below: once made visible, the section could pass for one already on show and its
    // data would not be read. Later renders of a connected page on screen skip the reload.
    if (connected && !m_syncSection->isVisibleTo(this)) {
        // A login has just connected the device, or the page opens connected: what the section shows
        // (last sync, pending changes) is read now.
        m_syncState->reload();
    }
    m_syncSection->setVisible(connected);
}

void SettingsScreen::focusInEvent(QFocusEvent* event)
{
    Screen::focusInEvent(event);
    focusFirstField();
}

// Tries the e-mail, then the company code, and skips a field that is hidden or disabled. When
// neither can take the keyboard, as on a connected page with a stored e-mail, the focus stays
// where it is. isVisibleTo asks about the state within the screen, so this also works before the
// screen itself is shown.
void SettingsScreen::focusFirstField()
{
    for (QWidget* field :
        {static_cast<QWidget*>(m_user->emailField()), static_cast<QWidget*>(m_company->companyCodeField())}) {
        if (field->isVisibleTo(this) && field->isEnabled()) {
            field->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

// Lets a flow run on without a caller waiting for it; `what` is the text its failure is logged
// under. The flow can end after the screen has been deleted, so the end is announced only if the
// screen is still there.
void SettingsScreen::start(QCoro::Task<> task, const char* what)
{
    QPointer<SettingsScreen> self(this);
    runDetached(std::move(task), lcSettingsView, what, [self] {
        if (self) {
            Q_EMIT self->flowFinished();
        }
    });
}

// A login takes up to three attempts: a plain one, and one after each question the controller
// wants answered first. Answering no to a question ends the flow without a message.
QCoro::Task<> SettingsScreen::login()
{
    QPointer<SettingsScreen> self(this);
    const QPointer<SettingsScreenController> controller(m_controller);
    auto attempt = controller->login();
    SettingsScreenController::LoginResult result = co_await attempt;
    if (!self) {
        co_return;
    }
    // The count is read when the question comes up, so the dialog names the work that is waiting
    // at that moment.
    if (result == SettingsScreenController::LoginResult::askToClearWork) {
        const AccountConnection::PendingWork work
            = providers().read(accountConnectionProvider)->pendingWork();
        auto asking = confirmReplacingAudits(this, work.syncEntries, work.photos);
        const bool replace = co_await asking;
        if (!self || !replace) {
            co_return;
        }
        auto again = controller->loginClearingWork();
        result = co_await again;
        if (!self) {
            co_return;
        }
    }
    // A separate test rather than an else, because the result may by now be that of the second
    // attempt: a user who agreed to replace the audits can still be asked about the demo work.
    if (result == SettingsScreenController::LoginResult::askToRemoveDemoWork) {
        const int audits = providers().read(accountConnectionProvider)->pendingWork().demoAudits;
        auto asking = confirmRemovingDemoWork(this, audits);
        const bool remove = co_await asking;
        if (!self || !remove) {
            co_return;
        }
        auto again = controller->loginClearingWork();
        result = co_await again;
        if (!self) {
            co_return;
        }
    }
    switch (result) {
    case SettingsScreenController::LoginResult::demo:
        // The snack bar is raised while this screen is still the current one; pop then closes it,
        // so nothing may follow that uses the page.
        showSnackBar(this, QStringLiteral("Demo mode activated!"), coloured(kGreen));
        pop(true);
        break;
    case SettingsScreenController::LoginResult::connected:
        // The form the keyboard was in has gone; the page keeps it rather than Disconnect.
        setFocus(Qt::OtherFocusReason);
        if (controller->notice()) {
            showSnackBar(this, *controller->notice(), coloured(AppColors::warning, 6000));
        }
        break;
    // The two questions end up here only if an attempt made after a yes comes back with a question
    // that is not put again. They count as a refusal, and an error is shown if the controller has
    // one.
    case SettingsScreenController::LoginResult::refused:
    case SettingsScreenController::LoginResult::askToClearWork:
    case SettingsScreenController::LoginResult::askToRemoveDemoWork:
        // A failure after the portal said yes leaves the device connected, and the error card went with
        // the login form: without this the page would look like a login that went well.
        if (controller->errorMessage() && controller->isConnected()) {
            showSnackBar(this, *controller->errorMessage(), coloured(AppColors::error));
        }
        // The error card shows why; the keyboard goes back to where the fix is typed: the first empty
        // field after a check of the form, the password, ready to be typed over, after the portal said no.
        if (controller->errorMessage() && !controller->isConnected()) {
            if (controller->errorType()) {
                QLineEdit* password = m_company->passwordField();
                password->setFocus(Qt::OtherFocusReason);
                password->selectAll();
            } else {
                focusFirstField();
            }
        }
        break;
    }
}

// Started when the e-mail field is left or Enter is pressed, so most outcomes stay silent: only a
// failed check gets a snack bar here. The refusal's own message comes from the emailRefused
// connection in buildPage.
QCoro::Task<> SettingsScreen::saveEmail()
{
    QPointer<SettingsScreen> self(this);
    auto saving = m_controller->saveEmail();
    const SettingsScreenController::EmailResult result = co_await saving;
    if (!self) {
        co_return;
    }
    switch (result) {
    case SettingsScreenController::EmailResult::notAuthorized:
        // Said before the disconnect (emailRefused); the page of a disconnected device starts at its top.
        showTopOfPage();
        break;
    case SettingsScreenController::EmailResult::failed:
        showSnackBar(
            this, QStringLiteral("Failed to validate email. Please try again."), coloured(AppColors::error));
        break;
    case SettingsScreenController::EmailResult::nothing:
    case SettingsScreenController::EmailResult::saved:
        break;
    }
}

// Within this class the name hides QObject::disconnect; cutting a signal connection here needs the
// qualified call. The controller is asked to leave the company only after the user has confirmed,
// and closing the screen while the dialog is open counts as a no.
QCoro::Task<> SettingsScreen::disconnect()
{
    QPointer<SettingsScreen> self(this);
    auto asking = confirmDisconnect(this, m_controller->companyName());
    const bool confirmed = co_await asking;
    if (!self || !confirmed) {
        co_return;
    }
    auto leaving = m_controller->disconnect();
    co_await leaving;
    if (self) {
        showTopOfPage();
    }
}

void SettingsScreen::showTopOfPage()
{
    // The page grew shorter without the connection's rows: left scrolled, it would cut the user card.
    m_page->verticalScrollBar()->setValue(0);
    focusFirstField();
}

// Without a deployment an empty address is passed on, which portalPageUrl turns down like any
// other it does not accept. Both failures are only logged; the page shows nothing.
void SettingsScreen::openPortalPage(const QString& path)
{
    const std::shared_ptr<const AccountDeployment> deployment = providers().read(accountDeploymentProvider);
    const std::optional<QUrl> url = portalPageUrl(deployment ? deployment->portalBaseUrl : QUrl(), path);
    if (!url) {
        qCInfo(lcSettingsView).noquote()
            << "[Settings] No web portal is set up; the page" << path << "is not opened";
        return;
    }
    if (!QDesktopServices::openUrl(*url)) {
        qCInfo(lcSettingsView).noquote() << "[Settings] The system could not open" << url->toString();
    }
}
