#pragma once

// CLOUD SYNC: the company connection. Connected: the status header with the company, the Admin badge
// and Disconnect, and the access level; not connected: the login form with its error card and the
// portal's sign-up link. A company found switched off adds a red banner and border. It renders the
// settings screen's controller and hands login, disconnect and the portal pages to the screen.

#include <QPointer>

#include "ui/widgets/TintedBox.h"

class InlineSpinner;
class QHBoxLayout;
class QVBoxLayout;
class LoginErrorCard;
class PlainLabel;
class QAction;
class QLineEdit;
class QPushButton;
class SettingsScreenController;

class SettingsCompanyCard : public TintedBox
{
    Q_OBJECT

public:
    SettingsCompanyCard(SettingsScreenController* controller, QWidget* parent);

    void render();
    QLineEdit* companyCodeField() const { return m_code; }
    QLineEdit* passwordField() const { return m_password; }
    QPushButton* loginButton() const { return m_login; }
    // The eye that shows or hides the password, a Tab stop between the field and Login.
    QWidget* revealButton() const { return m_revealButton; }
    // The portal link of the login's error card, between the password and Login on screen.
    QWidget* errorActionLink() const;

Q_SIGNALS:
    void loginRequested();
    void disconnectRequested();
    void portalPageRequested(const QString& path);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildHeader();
    QWidget* buildAccess();
    QWidget* buildLoginForm();

    QPointer<SettingsScreenController> m_controller;
    TintedBox* m_banner = nullptr;
    TintedBox* m_header = nullptr;
    QHBoxLayout* m_headerRow = nullptr;
    QVBoxLayout* m_headerColumn = nullptr;
    bool m_narrow = false;
    TintedBox* m_statusIcon = nullptr;
    PlainLabel* m_statusGlyph = nullptr;
    PlainLabel* m_status = nullptr;
    QWidget* m_admin = nullptr;
    PlainLabel* m_companyName = nullptr;
    QPushButton* m_disconnect = nullptr;
    QWidget* m_access = nullptr;
    PlainLabel* m_accessValue = nullptr;
    TintedBox* m_limitedBox = nullptr;
    PlainLabel* m_limitedCount = nullptr;
    QWidget* m_form = nullptr;
    QLineEdit* m_code = nullptr;
    QLineEdit* m_password = nullptr;
    QAction* m_reveal = nullptr;
    QWidget* m_revealButton = nullptr;
    LoginErrorCard* m_error = nullptr;
    QPushButton* m_login = nullptr;
    InlineSpinner* m_loginSpinner = nullptr;
};
