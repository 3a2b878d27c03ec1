#include <QApplication>
#include <QCoroTask>

#include <memory>

#include "app/AppComposition.h"
#include "shell/AppRoot.h"
#include "shell/AppRouteTable.h"
#include "ui/theme/AppTheme.h"
#include "shell/FirstFrameProbe.h"
#include "app/StartUp.h"
#include "core/settings/SettingsStore.h"
#include "core/state/CoreProviders.h"
#include "core/state/services/AuthService.h"
#include "core/state/services/ServiceProviders.h"
#include "model/TimeText.h"

int main(int argc, char* argv[])
{
    pinLocalTimeZone();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VORDA"));
    QApplication::setOrganizationName(QStringLiteral("VORDA"));
    QApplication::setApplicationVersion(QStringLiteral(VORDA_VERSION));

    // The fonts are registered by the root view once its first frame is on screen.
    AppTheme::apply(buildAppTheme());
    applyPreferredOrientations();
    applySystemUiStyle();

    ProviderContainer providers(applicationOverrides());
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
        root = std::make_unique<AppRoot>(providers, AppRoutes::appRouteTable());
        root->resize(1280, 800);
        if (QCoreApplication::arguments().contains(QStringLiteral("--first-frame-probe"))) {
            new FirstFrameProbe(root.get());
        }
        root->show();
    };
    startUp();
    return QApplication::exec();
}
