/*
 * Prepares a throwaway home folder for a program that runs in a child process, and times how long
 * that process takes to report its first frame. The constructor collects the environment, root()
 * names the folder below which the seeds and the backend configuration are written, and
 * secondsToFirstFrame() is handed the environment by its caller. Whatever the program should find
 * when it starts has to be on disk before that call.
 */
#include "support/home/PrivateHome.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>

#include "core/database/DatabaseService.h"
#include "core/settings/SettingsStore.h"
#include "support/home/AuditSeeds.h"

PrivateHome::PrivateHome()
{
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The data root moves every folder and the preferences of the program; HOME and XDG_* keep the rest
    // of the system's (fonts, keyring) away from the test's own home as well.
    env.insert(QStringLiteral("VORDA_DATA_ROOT"), root());
    env.insert(QStringLiteral("HOME"), dir.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), dir.filePath(QStringLiteral("cache")));
}

QString PrivateHome::root() const
{
    return dir.filePath(QStringLiteral("vorda"));
}

void PrivateHome::seedAudits(int count, bool signedIn) const
{
    // env reaches a child process and leaves the environment of the test itself unchanged, so the
    // INI file is named here by its full path.
    SettingsStore store(
        std::make_unique<QSettings>(root() + QStringLiteral("/config/VORDA.ini"), QSettings::IniFormat));
    AuditSeeds seeds;
    seeds.count = count;
    seeds.deviceTag = store.deviceId();
    if (signedIn) {
        AppSettings settings = store.load();
        settings.companyCode = QStringLiteral("ACME");
        settings.companyId = QStringLiteral("c-1");
        settings.companySchema = QStringLiteral("acme");
        settings.companyName = QStringLiteral("Acme Lighting");
        settings.userName = QStringLiteral("Dana");
        settings.userEmail = QStringLiteral("dana@acme.test");
        settings.companyUserId = QStringLiteral("cu-1");
        settings.isConnected = true;
        store.save(settings);
        // The settings now describe a signed-in device, so the tag taken from the store above
        // gives way to the one these settings yield.
        seeds.deviceTag = settings.deviceTag();
        seeds.creatorName = QStringLiteral("Dana");
        seeds.creatorUserId = QStringLiteral("cu-1");
    }
    const QString appData = root() + QStringLiteral("/data");
    DatabaseService database({QDir(appData).filePath(QStringLiteral("databases")), appData});
    seeds.writeTo(database);
}

void PrivateHome::pointAtBackend(quint16 port) const
{
    const QString folder = root() + QStringLiteral("/config");
    // QFile::open() creates the file but no missing folders.
    QDir().mkpath(folder);
    QFile config(QDir(folder).filePath(QStringLiteral("app_config.json")));
    if (!config.open(QIODevice::WriteOnly))
        return;
    config.write(QStringLiteral(
        "{\"supabaseUrl\":\"http://127.0.0.1:%1\",\"supabaseAnonKey\":\"local-stand-in-anon-key\"}")
                     .arg(port)
                     .toUtf8());
}

double secondsToFirstFrame(const QString& program, const QProcessEnvironment& env, const QString& probeWidget)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList arguments{QStringLiteral("--first-frame-probe")};
    if (!probeWidget.isEmpty())
        arguments << QStringLiteral("--probe-widget") << probeWidget;
    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
    QByteArray out;
    bool seen = false;
    while (!seen && clock.elapsed() < 15000 && process.waitForReadyRead(15000)) {
        // Output may arrive in pieces, such as "first-" and then "frame", so it is gathered and
        // searched as a whole.
        out += process.readAll();
        seen = out.contains("first-frame");
    }
    // Read before the process is killed, so its shutdown is not counted; 250000000 ns give 0.25 s.
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    process.kill();
    process.waitForFinished(5000);
    return seen ? seconds : -1.0;
}
