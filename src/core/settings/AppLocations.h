#pragma once

#include <QStandardPaths>
#include <QString>

#include <memory>

class QSettings;

// Where VORDA keeps its files and preferences. Normally the system's own places (on Windows the
// profile's AppData folders and the registry). When the environment variable VORDA_DATA_ROOT names a
// folder, every place is a folder below it and the preferences an .ini file there: how each test keeps to
// a folder of its own on every system, since Windows ignores HOME and XDG_*.

// The folder for a kind of file; below the data root its name is the kind's ("config", "data", ...).
QString appLocation(QStandardPaths::StandardLocation location);

// The application's own preferences ("VORDA"/"VORDA"), named outright: a QSettings made before the
// application has set its organisation name refuses every write.
std::unique_ptr<QSettings> appPreferences();
