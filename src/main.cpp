#include <QApplication>
#include <QCoroTask>
#include <QMessageBox>

#include <memory>

#include "app/AppComposition.h"
#include "app/AppLogFile.h"
#include "app/InstanceLock.h"
#include "app/StartUp.h"
#include "core/database/DatabaseService.h"
#include "core/services/AuthService.h"
#include "core/services/CoreProviders.h"
#include "core/services/ServiceProviders.h"
#include "core/settings/SettingsStore.h"
#include "model/TimeText.h"
#include "shell/AppRoot.h"
#include "shell/AppRouteTable.h"
#include "shell/AppWindowIcon.h"
#include "shell/FirstFrameProbe.h"
#include "shell/FirstWindowPlacement.h"
#include "ui/theme/AppTheme.h"

int main(int argc, char* argv[])
{
    pinLocalTimeZone();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VORDA"));
    QApplication::setOrganizationName(QStringLiteral("VORDA"));
    QApplication::setApplicationVersion(QStringLiteral(VORDA_VERSION));
    QApplication::setWindowIcon(appWindowIcon());
    const AppLogFile logFile;

    // A second instance on the same data says so and leaves, rather than racing the first one's writes.
    InstanceLock instanceLock(DatabaseService::defaultOptions().directory);
    if (instanceLock.tryLock() == InstanceLock::Outcome::otherInstance) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("VORDA"), instanceLock.otherInstanceMessage());
        box.setTextFormat(Qt::PlainText);
        box.exec();
        return 1;
    }

    // The fonts are registered by the root view once its first frame is on screen.
    AppTheme::apply(buildAppTheme());
    applyPreferredOrientations();
    applySystemUiStyle();

    ProviderContainer providers(applicationOverrides());
    // The home paints its newest audits first, with every audit counted in its group: the count walks
    // an index of all of them, on another thread meanwhile. The rest of the list is read once they
    // are painted (ProjectsNotifier), so that no read of thousands competes with the first paint.
    providers.read(localDbProvider)->countProjectGroupsAhead();
    std::unique_ptr<AppRoot> root;
    // The root view, and with it the bootstrap, starts once the settings repair has been saved.
    auto startUp = [&]() -> QCoro::Task<void> {
        SettingsStore& store = *providers.read(settingsStoreProvider);
        try {
            store.load();
        } catch (const std::exception&) {
            // An unreadable store is the bootstrap's to report; the repair below leaves it alone.
        }
        co_await restoreSettingsFromSession(*providers.read(authServiceProvider), store);
        if (QCoreApplication::arguments().contains(QStringLiteral("--review-login"))) {
            auto review = reviewLoginAtStart(providers);
            co_await review;
        }
        root = std::make_unique<AppRoot>(providers, AppRoutes::appRouteTable());
        placeFirstWindow(root.get(), QSize(1280, 800), root->screen());
        const QStringList arguments = QCoreApplication::arguments();
        if (arguments.contains(QStringLiteral("--first-frame-probe"))) {
            const qsizetype named = arguments.indexOf(QStringLiteral("--probe-widget"));
            new FirstFrameProbe(root.get(), named > 0 ? arguments.value(named + 1) : QString());
        }
        root->show();
    };
    startUp();
    return QApplication::exec();
}
