/*
 * Checks that the folders, the database directory and the preferences file all move below the
 * directory named by an environment variable, and return to the platform's own places once it is
 * unset. Each test points the variable at a fresh temporary directory, looks at the paths, then
 * unsets it and looks again.
 */
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include "core/database/DatabaseService.h"
#include "core/settings/AppLocations.h"
#include "core/settings/SettingsStore.h"

// A data root keeps every folder and the preferences below it: what lets tests run on Windows without
// touching the developer's own AppData and registry.
class TestAppLocations : public QObject
{
    Q_OBJECT

    QByteArray m_before;

private Q_SLOTS:
    // The variable belongs to the whole process and the tests change it, so its value is kept
    // before each test and written back after it, even when a check fails.
    void init() { m_before = qgetenv("VORDA_DATA_ROOT"); }
    void cleanup() { qputenv("VORDA_DATA_ROOT", m_before); }

    void aDataRootHoldsEveryPlace_data()
    {
        // The enum is carried as an int and cast back in the test, which spares it a column type
        // of its own.
        QTest::addColumn<int>("location");
        QTest::addColumn<QString>("folder");
        QTest::newRow("configuration") << int(QStandardPaths::AppConfigLocation) << "config";
        QTest::newRow("data") << int(QStandardPaths::AppDataLocation) << "data";
        QTest::newRow("local data") << int(QStandardPaths::AppLocalDataLocation) << "local";
        QTest::newRow("cache") << int(QStandardPaths::CacheLocation) << "cache";
        QTest::newRow("documents") << int(QStandardPaths::DocumentsLocation) << "documents";
        QTest::newRow("pictures") << int(QStandardPaths::PicturesLocation) << "pictures";
    }
    void aDataRootHoldsEveryPlace()
    {
        QFETCH(int, location);
        QFETCH(QString, folder);
        QTemporaryDir root;
        qputenv("VORDA_DATA_ROOT", QFile::encodeName(root.path()));
        QCOMPARE(
            appLocation(QStandardPaths::StandardLocation(location)), root.path() + QLatin1Char('/') + folder);
        qunsetenv("VORDA_DATA_ROOT");
        QCOMPARE(appLocation(QStandardPaths::StandardLocation(location)),
            QStandardPaths::writableLocation(QStandardPaths::StandardLocation(location)));
    }

    void theDatabaseAndThePreferencesFollowTheRoot()
    {
        QTemporaryDir root;
        qputenv("VORDA_DATA_ROOT", QFile::encodeName(root.path()));
        // The slash after data matters: the database must lie in a folder below data, not in data
        // itself.
        QVERIFY(
            DatabaseService::defaultOptions().directory.startsWith(root.path() + QStringLiteral("/data/")));
        {
            // The inner scope destroys the QSettings before the file is looked for, since its
            // destructor writes out pending changes.
            const std::unique_ptr<QSettings> preferences = SettingsStore::defaultPreferences();
            QCOMPARE(preferences->format(), QSettings::IniFormat);
            preferences->setValue(QStringLiteral("probe"), 1);
        }
        QVERIFY(QFileInfo::exists(root.filePath(QStringLiteral("config/VORDA.ini"))));
        qunsetenv("VORDA_DATA_ROOT");
        // Only the format is read here; nothing is written, so the real preferences stay as they
        // are.
        QCOMPARE(SettingsStore::defaultPreferences()->format(), QSettings::NativeFormat);
    }
};

QTEST_GUILESS_MAIN(TestAppLocations)
#include "tst_applocations.moc"
