#pragma once

#include <QList>
#include <QObject>
#include <QUrl>
#include <QWidget>

#include <memory>
#include <optional>

#include "support/accounts/AccountRig.h"
#include "ui/router/RouteResult.h"

class Navigator;
class SettingsScreen;

// The settings screen in a window of its own over the account rig: a real local database and settings
// store, the account services scripted, the company's tables in memory. The home page under it is a
// blank one, so a screen that closes leaves the home route on top. Portal pages the screen opens are
// written down instead of reaching a browser.
class SettingsFixture : public QObject
{
    Q_OBJECT

public:
    explicit SettingsFixture(QSize windowSize = {1280, 800});
    ~SettingsFixture() override;

    // Opens "/settings" in the active window and returns the screen.
    SettingsScreen* open();
    SettingsScreen* screen() const;
    bool isSettingsOnTop() const { return screen() != nullptr; }
    // The result the settings route closed with, once it has.
    std::optional<QVariant> closedWith() const;

    // Ann's company user row with this access, and the audits open to her.
    void setAnnsAccess(const QString& accessType, const QStringList& projectIds);
    // A connected device as Ann's login leaves it.
    void signInAsAnn(bool admin = false);

    // Saves the window's picture under the test output folder; false when it could not be written.
    bool savePicture(const QString& name);
    QString snackText() const;

    AccountRig rig;
    std::unique_ptr<QWidget> window;
    Navigator* navigator = nullptr;
    QList<QUrl> openedUrls;

public Q_SLOTS:
    void openUrl(const QUrl& url) { openedUrls.append(url); }

private:
    std::shared_ptr<RouteResult> m_route;
};
