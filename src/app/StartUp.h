#pragma once

// The steps main() runs before the root view is shown, and the orientation rule the application view
// applies after it has been drawn. Desktop windows have no orientations or system bars: what would be
// requested is computed and logged.

#include <QCoroTask>
#include <QList>

#include <cmath>

class AuthService;
class ProviderContainer;
class SettingsStore;

enum class DeviceOrientation {
    portraitUp,
    portraitDown,
    landscapeLeft,
    landscapeRight,
};

// All four orientations when the view's shortest logical side is at least 600, else portrait only
// (also when a size is not a number).
QList<DeviceOrientation> orientationsForView(
    qreal physicalWidth, qreal physicalHeight, qreal devicePixelRatio);

void applySystemUiStyle();
void applyPreferredOrientations();
void applyOrientations(const QList<DeviceOrientation>& orientations);

// Rebuilds the stored settings from the stored session unless they already belong to it. Never fails:
// any error leaves the settings as they were.
QCoro::Task<void> restoreSettingsFromSession(AuthService& auth, SettingsStore& store);

// The review login of the deployment's review account, for a device that is signed in nowhere, so that
// a newcomer sees the demo company's audits at once. A device already connected (to a real company or
// to the demo one) is left as it is, and so is local work the cloud has not received: the settings
// screen asks about that. Never fails.
QCoro::Task<void> reviewLoginAtStart(ProviderContainer& providers);
