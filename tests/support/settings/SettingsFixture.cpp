/*
 * Puts the settings screen in a window and lets a test drive it and look at the outcome. The
 * constructor builds the navigator and catches web links; open() then pushes the route and keeps
 * its result, which closedWith() reads later. Account state is set separately: setAnnsAccess fills
 * the cloud tables, signInAsAnn the device's settings.
 */
#include "support/settings/SettingsFixture.h"

#include <QDesktopServices>
#include <QDir>
#include <QVBoxLayout>
#include <QtTest>

#include "core/settings/ConnectionSaves.h"
#include "screens/settings/SettingsScreen.h"
#include "support/screens/ScreenHarness.h"
#include "ui/overlays/SnackBarHost.h"
#include "ui/router/AppRoutes.h"
#include "ui/router/Navigator.h"

SettingsFixture::SettingsFixture(QSize windowSize)
{
    window = std::make_unique<QWidget>();
    window->resize(windowSize);
    navigator = ScreenHarness::showNavigator(*window, rig.providers.get(),
        {{AppRoutes::settings, RouteTransition::FadeSlide, &SettingsScreen::build}});
    // URL handlers belong to the whole application, so the destructor takes both schemes back. The
    // method is called by its name, so openUrl must stay a slot.
    for (const char* scheme : {"http", "https"}) {
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "openUrl");
    }
}

SettingsFixture::~SettingsFixture()
{
    for (const char* scheme : {"http", "https"}) {
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    // The widgets go while the rig they were built over is still alive.
    window.reset();
}

SettingsScreen* SettingsFixture::open()
{
    m_route = navigator->pushPage(AppRoutes::settings);
    // Keys go only to an active window.
    if (!QTest::qWaitForWindowActive(window.get())) {
        // The route stays pushed; null here can also mean that the window did not become active in
        // time.
        return nullptr;
    }
    return screen();
}

SettingsScreen* SettingsFixture::screen() const
{
    return qobject_cast<SettingsScreen*>(navigator->currentPage());
}

std::optional<QVariant> SettingsFixture::closedWith() const
{
    // The outer optional tells a route still open from one that closed, whatever value it closed
    // with.
    if (!m_route || !m_route->isDone()) {
        return std::nullopt;
    }
    return m_route->value();
}

void SettingsFixture::setAnnsAccess(const QString& accessType, const QStringList& projectIds)
{
    // Both tables are replaced, so a second call leaves nothing of the first; the id cu-1 ties
    // their rows together.
    rig.fx.cloud->tables["company_users"] = {companyUserRow("cu-1", "ann@acme.test", false, accessType)};
    QList<QJsonObject> rows;
    for (const QString& id : projectIds) {
        rows.append(QJsonObject{{"company_user_id", "cu-1"}, {"project_id", id}});
    }
    rig.fx.cloud->tables["user_project_access"] = rows;
}

void SettingsFixture::signInAsAnn(bool admin)
{
    const UserSession s = annSession();
    saveUserName(rig.fx.settings, s.fullName);
    saveCompanyConnection(rig.fx.settings,
        CompanyConnection{AccessType::full, s.companyCode, s.companyId, s.companyName, s.databaseSchema,
            s.userId, admin, s.email, {}});
}

bool SettingsFixture::savePicture(const QString& name)
{
    ScreenHarness::settleAnimations(*window);
    // Saving a pixmap does not create missing folders.
    QDir().mkpath(QStringLiteral(VORDA_TEST_OUTPUT_DIR));
    return window->grab().save(QStringLiteral(VORDA_TEST_OUTPUT_DIR "/") + name);
}

QString SettingsFixture::snackText() const
{
    return SnackBarHost::of(window.get())->currentText();
}
