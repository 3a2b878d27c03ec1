#pragma once

// The settings screen (route "/settings"): the user's e-mail, the company login and connection, this
// device's identity and, while connected, the sync status. It renders what its
// SettingsScreenController publishes and runs the controller's flows from clicks and keys; the flows
// themselves outlive the screen, but nothing of their end reaches a closed one.

#include <QCoroTask>
#include <QPointer>
#include <QUrl>

#include <optional>

#include "ui/router/Screen.h"

class LoginErrorCard;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class SettingsCompanyCard;
class SettingsDeviceCard;
class SettingsScreenController;
class SettingsUserCard;
class SyncStatusSectionController;

// The portal page at `path` below the deployment's portal address; none without a portal, or for one
// that is not reached over https (plain http only on this machine, for tests).
std::optional<QUrl> portalPageUrl(const QUrl& portalBase, const QString& path);

class SettingsScreen : public Screen
{
    Q_OBJECT

public:
    explicit SettingsScreen(const ScreenContext& context, QWidget* parent = nullptr);
    ~SettingsScreen() override;

    static QWidget* build(const ScreenContext& context);

    SettingsScreenController* controller() const { return m_controller; }

    QCoro::Task<> login();
    QCoro::Task<> saveEmail();
    QCoro::Task<> disconnect();
    void openPortalPage(const QString& path);

Q_SIGNALS:
    // A login, e-mail check or disconnect started here has ended, whatever its outcome.
    void flowFinished();

protected:
    // The page takes the keyboard when it is pushed or uncovered; it hands it to the first field.
    void focusInEvent(QFocusEvent* event) override;

private:
    void start(QCoro::Task<> task, const char* what);
    QWidget* buildPage();
    void render();
    void focusFirstField();
    // Scrolled back to the top, the focus in the first field.
    void showTopOfPage();

    SettingsScreenController* m_controller = nullptr;
    QStackedWidget* m_body = nullptr;
    QScrollArea* m_page = nullptr;
    SettingsUserCard* m_user = nullptr;
    SettingsCompanyCard* m_company = nullptr;
    SettingsDeviceCard* m_device = nullptr;
    QWidget* m_syncSection = nullptr;
    LoginErrorCard* m_syncError = nullptr;
    SyncStatusSectionController* m_syncState = nullptr;
};
