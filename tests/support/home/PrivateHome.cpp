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
    env.insert(QStringLiteral("HOME"), dir.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
}

void PrivateHome::seedAudits(int count, bool signedIn) const
{
    SettingsStore store(
        std::make_unique<QSettings>(dir.filePath(QStringLiteral("config/VORDA/VORDA.conf")), QSettings::IniFormat));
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
        seeds.deviceTag = settings.deviceTag();
        seeds.creatorName = QStringLiteral("Dana");
        seeds.creatorUserId = QStringLiteral("cu-1");
    }
    const QString appData = dir.filePath(QStringLiteral("data/VORDA/VORDA"));
    DatabaseService database({QDir(appData).filePath(QStringLiteral("databases")), appData});
    seeds.writeTo(database);
}

void PrivateHome::pointAtBackend(quint16 port) const
{
    const QString folder = dir.filePath(QStringLiteral("config/VORDA/VORDA"));
    QDir().mkpath(folder);
    QFile config(QDir(folder).filePath(QStringLiteral("app_config.json")));
    if (!config.open(QIODevice::WriteOnly))
        return;
    config.write(QStringLiteral("{\"supabaseUrl\":\"http://127.0.0.1:%1\",\"supabaseAnonKey\":\"local-stand-in-anon-key\"}")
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
        out += process.readAll();
        seen = out.contains("first-frame");
    }
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    process.kill();
    process.waitForFinished(5000);
    return seen ? seconds : -1.0;
}
