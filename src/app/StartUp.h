#pragma once

// The steps main() runs before the root view is shown, and the orientation rule the application view
// applies after it has been drawn. Desktop windows have no orientations or system bars: what would be
// requested is computed and logged.

#include <QCoroTask>
#include <QList>

#include <cmath>

class AuthService;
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
