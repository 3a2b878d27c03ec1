/*
 * Holds the login form and e-mail state of the settings screen and turns its actions into calls on
 * the AccountConnection. refresh() copies the store and the company into the members and ends the
 * loading state; the setters change single fields between two refreshes. The login, e-mail check
 * and disconnect flows are coroutines that hold the shared connection and a QPointer to the
 * controller while they wait, so they can finish after the screen is gone and touch members only
 * if it is not. Login and the e-mail check share m_busy: each declines to start while it is set.
 */
#include "core/controllers/SettingsScreenController.h"

#include <QLoggingCategory>
#include <QPointer>

#include "core/controllers/AccountConnection.h"
#include "core/settings/ConnectionSaves.h"
#include "core/settings/CurrentCompany.h"
#include "core/settings/SettingsStore.h"

Q_LOGGING_CATEGORY(lcSettingsScreen, "vorda.settings")

SettingsScreenController::SettingsScreenController(Deps deps, QObject* parent)
    : QObject(parent)
    , m_deps(std::move(deps))
{
    if (m_deps.store) {
        // A save elsewhere (the periodic company check, an automatic pass) shows on the open screen; the
        // form's typed texts stay as they are.
        connect(m_deps.store, &SettingsStore::settingsChanged, this, [this](const UserSettings& settings) {
            // Until the first refresh() there is nothing on the form to update, and that refresh
            // reads the store itself.
            if (m_loading)
                return;
            // Only m_settings moves on: isConnected() and accessCountText() follow the save at
            // once, while m_userName and m_savedEmail keep what the last refresh() took.
            m_settings = settings;
            Q_EMIT changed();
        });
    }
    if (m_deps.company) {
        connect(m_deps.company, &CurrentCompany::changed, this, [this] {
            if (!m_loading)
                Q_EMIT changed();
        });
    }
}

// Leaves the password and the error alone: runLogin() sets its network error just before calling
// this, and the flows that want an empty password clear it themselves.
void SettingsScreenController::refresh()
{
    try {
        m_settings = m_deps.store->load();
    } catch (const std::exception& error) {
        qCWarning(lcSettingsScreen).noquote() << "[Settings] Stored settings unreadable:" << error.what();
        // A store that throws counts as signed out with no name and no e-mail, so the screen still
        // leaves the loading state.
        m_settings.reset();
    }
    const std::optional<QString> code = m_deps.company ? m_deps.company->code() : std::nullopt;
    // Upper case as in setCompanyCode(), which compares the typed code with this value.
    m_companyCode = code ? code->toUpper() : QString();
    m_userName = m_settings ? m_settings->userName.value_or(QString()) : QString();
    // Kept apart from m_email, which follows the field, so that cancelEditEmail() has a text to go
    // back to and saveEmail() can tell whether anything changed.
    m_savedEmail = m_settings ? m_settings->userEmail : std::nullopt;
    m_email = m_savedEmail.value_or(QString());
    m_hasSavedEmail = !m_email.isEmpty();
    m_editingEmail = false;
    m_loading = false;
    Q_EMIT changed();
}

bool SettingsScreenController::isFormComplete() const
{
    // Trims the same two fields as runLogin(). The password is not trimmed, so one made of blanks
    // counts as entered in both places.
    return !m_email.trimmed().isEmpty() && !m_companyCode.trimmed().isEmpty() && !m_password.isEmpty();
}

bool SettingsScreenController::showsEmailRow() const
{
    // A connected device edits its e-mail too: the change is checked against the company before it counts.
    return !m_editingEmail && (isConnected() || (m_hasSavedEmail && !m_email.isEmpty()));
}

bool SettingsScreenController::canEditEmail() const
{
    return !isConnected() || !(m_deps.company && m_deps.company->isDemo());
}

std::optional<QString> SettingsScreenController::companyName() const
{
    return m_deps.company ? m_deps.company->name() : std::nullopt;
}

bool SettingsScreenController::showsRequiredBadge() const
{
    return !isConnected() && m_email.isEmpty() && !m_editingEmail;
}

QString SettingsScreenController::accessCountText() const
{
    // Without settings the count is 0, which reads "0 projects accessible"; only 1 takes the
    // singular.
    const qsizetype count = m_settings ? m_settings->allowedProjectIds.size() : 0;
    return QString::number(count) + (count == 1 ? QStringLiteral(" project") : QStringLiteral(" projects"))
        + QStringLiteral(" accessible");
}

// Emits nothing: the callers change other members as well and announce them together with one
// changed().
void SettingsScreenController::setError(std::optional<QString> message, std::optional<AuthErrorType> type)
{
    m_errorMessage = std::move(message);
    m_errorType = type;
}

void SettingsScreenController::setCompanyCode(const QString& text)
{
    const QString upper = text.toUpper();
    // The same code again still goes through while an error is shown, because this is what removes
    // the error. With "AB12" stored and no error, typing "ab12" ends here.
    if (upper == m_companyCode && !m_errorMessage) {
        return;
    }
    m_companyCode = upper;
    setError(std::nullopt, std::nullopt);
    Q_EMIT changed();
}

void SettingsScreenController::setEmail(const QString& text)
{
    // A field that is refilled on changed() and reports the same text back ends here, so the two
    // do not call each other forever.
    if (text == m_email) {
        return;
    }
    m_email = text;
    Q_EMIT changed();
}

void SettingsScreenController::setPassword(const QString& text)
{
    if (text == m_password && !m_errorMessage) {
        return;
    }
    m_password = text;
    setError(std::nullopt, std::nullopt);
    Q_EMIT changed();
}

void SettingsScreenController::toggleObscurePassword()
{
    m_obscurePassword = !m_obscurePassword;
    Q_EMIT changed();
}

void SettingsScreenController::startEditEmail()
{
    if (!canEditEmail()) {
        return;
    }
    m_editingEmail = true;
    Q_EMIT changed();
}

void SettingsScreenController::cancelEditEmail()
{
    m_email = m_savedEmail.value_or(QString());
    m_editingEmail = false;
    Q_EMIT changed();
}

QCoro::Task<SettingsScreenController::LoginResult> SettingsScreenController::login()
{
    return runLogin(false);
}

QCoro::Task<SettingsScreenController::LoginResult> SettingsScreenController::loginClearingWork()
{
    return runLogin(true);
}

// mayClearWork is only passed on: the connection decides whether local work is in the way and
// answers with unsyncedWork or demoWork. The screen then asks the user and comes back through
// loginClearingWork().
QCoro::Task<SettingsScreenController::LoginResult> SettingsScreenController::runLogin(bool mayClearWork)
{
    // Refused while one runs: the button is disabled then, but Enter in the password field is not.
    if (m_busy) {
        co_return LoginResult::refused;
    }
    const QString code = m_companyCode.trimmed().toUpper();
    const QString mail = m_email.trimmed().toLower();
    // Taken exactly as typed, while code and mail are trimmed and brought to one case. The three
    // copies live in the coroutine's frame, so they last through the wait even if the fields
    // change or the controller goes away.
    const QString password = m_password;
    std::optional<QString> formError;
    // Only the first empty field is reported, in this order.
    if (mail.isEmpty()) {
        formError = QStringLiteral("Please enter your email");
    } else if (password.isEmpty()) {
        formError = QStringLiteral("Please enter your password");
    } else if (code.isEmpty()) {
        formError = QStringLiteral("Please enter a company code");
    }
    if (formError) {
        setError(formError, std::nullopt);
        Q_EMIT changed();
        co_return LoginResult::refused;
    }
    m_busy = true;
    setError(std::nullopt, std::nullopt);
    Q_EMIT changed();

    QPointer<SettingsScreenController> self(this);
    const std::shared_ptr<AccountConnection> connection = m_deps.connection;
    std::optional<AccountConnection::LoginOutcome> outcome;
    bool threw = false;
    try {
        auto attempt = connection->login(code, mail, password, mayClearWork);
        outcome = co_await attempt;
    } catch (const std::exception& error) {
        qCWarning(lcSettingsScreen).noquote()
            << "[Settings] Connecting after the login failed:" << error.what();
        threw = true;
    }
    // The controller was destroyed during the wait: no screen is left to show the outcome, and the
    // members below no longer exist.
    if (!self) {
        co_return LoginResult::refused;
    }
    m_busy = false;
    if (threw) {
        setError(QStringLiteral("Connection failed. Please check your internet connection."),
            AuthErrorType::networkError);
        // Takes in whatever the connection may have saved before it threw. It also emits the
        // changed() that shows the error set above.
        refresh();
        co_return LoginResult::refused;
    }
    // outcome has a value here: it stays empty only when the attempt threw, and that path has
    // returned.
    switch (outcome->kind) {
    case AccountConnection::LoginOutcome::Kind::failed:
        setError(outcome->auth.message(), outcome->auth.errorType());
        Q_EMIT changed();
        co_return LoginResult::refused;
    // For both questions the password stays in the form, because loginClearingWork() reads the
    // same fields again.
    case AccountConnection::LoginOutcome::Kind::unsyncedWork:
        Q_EMIT changed();
        co_return LoginResult::askToClearWork;
    case AccountConnection::LoginOutcome::Kind::demoWork:
        Q_EMIT changed();
        co_return LoginResult::askToRemoveDemoWork;
    case AccountConnection::LoginOutcome::Kind::demo:
        m_password.clear();
        refresh();
        co_return LoginResult::demo;
    case AccountConnection::LoginOutcome::Kind::connected:
        break;
    }
    m_password.clear();
    // Set before refresh(), so the changed() emitted there already finds the notice.
    if (outcome->auth.notKept()) {
        m_notice = QStringLiteral("This device has no secure password store, so VORDA cannot keep you signed "
                                  "in: after a restart you will be asked to log in again.");
    }
    refresh();
    co_return LoginResult::connected;
}

// Signed out, the e-mail goes straight into the store. Connected, an unchanged one just closes the
// editor, and a changed one is put to the connection first, which may end in a disconnect.
QCoro::Task<SettingsScreenController::EmailResult> SettingsScreenController::saveEmail()
{
    const QString mail = m_email.trimmed().toLower();
    const bool connected = isConnected();
    // mail is already trimmed and in lower case, so a saved lower-case e-mail typed with capitals
    // or outer blanks counts as unchanged.
    const bool changedMail = mail != m_savedEmail.value_or(QString());
    if (mail.isEmpty() || m_busy) {
        co_return EmailResult::nothing;
    }
    if (!connected) {
        try {
            saveUserEmail(*m_deps.store, mail);
        } catch (const std::exception& error) {
            qCWarning(lcSettingsScreen).noquote() << "[Settings] E-mail not saved:" << error.what();
            co_return EmailResult::failed;
        }
        // The members are updated one by one because refresh() would also replace the company code
        // the user may have typed by now.
        m_hasSavedEmail = true;
        m_savedEmail = mail;
        m_email = mail;
        if (m_settings) {
            m_settings->userEmail = mail;
        }
        m_editingEmail = false;
        Q_EMIT changed();
        co_return EmailResult::saved;
    }
    if (!changedMail) {
        m_editingEmail = false;
        Q_EMIT changed();
        co_return EmailResult::nothing;
    }
    m_busy = true;
    Q_EMIT changed();
    QPointer<SettingsScreenController> self(this);
    const std::shared_ptr<AccountConnection> connection = m_deps.connection;
    // Told while still connected, then disconnected: the reason comes before the form changes.
    auto checking = connection->checkEmail(mail, [self] {
        if (!self)
            return;
        // Released before emailRefused(), so a slot that reacts to it finds the form idle and the
        // editor closed.
        self->m_busy = false;
        self->m_editingEmail = false;
        Q_EMIT self->emailRefused();
        Q_EMIT self->changed();
    });
    const AccountConnection::EmailCheck check = co_await checking;
    if (!self) {
        co_return EmailResult::nothing;
    }
    m_busy = false;
    switch (check) {
    case AccountConnection::EmailCheck::saved:
        refresh();
        co_return EmailResult::saved;
    case AccountConnection::EmailCheck::notAuthorized:
        refresh();
        co_return EmailResult::notAuthorized;
    // No refresh() after a failed check, so the editor stays open with the typed e-mail for
    // another try.
    case AccountConnection::EmailCheck::failed:
        break;
    }
    Q_EMIT changed();
    co_return EmailResult::failed;
}

QCoro::Task<void> SettingsScreenController::disconnect()
{
    QPointer<SettingsScreenController> self(this);
    const std::shared_ptr<AccountConnection> connection = m_deps.connection;
    auto leaving = connection->disconnect();
    co_await leaving;
    if (!self) {
        co_return;
    }
    m_busy = false;
    m_password.clear();
    setError(std::nullopt, std::nullopt);
    // Comes last: it reads the state left by the disconnect, and its changed() covers the fields
    // cleared above.
    refresh();
}
