#include "support/sync/SyncWorld.h"

#include <QJsonArray>
#include <QJsonDocument>

#include "cloud/backend/AuthClient.h"
#include "cloud/backend/SupabaseClient.h"
#include "cloud/sync/SupabaseAuditCloudClient.h"
#include "core/database/Database.h"
#include "core/database/Statement.h"
#include "core/repositories/PoleFloodRepository.h"
#include "core/repositories/UploadedPhotoPaths.h"
#include "model/Area.h"
#include "model/Fixture.h"
#include "model/Pole.h"
#include "model/PoleFlood.h"
#include "model/Project.h"
#include "support/BackendTestClient.h"

QCoro::Task<QList<ConnectivityResult>> SwitchedConnectivity::checkConnectivity()
{
    co_return online ? QList<ConnectivityResult>{ConnectivityResult::wifi}
                     : QList<ConnectivityResult>{ConnectivityResult::none};
}

void SwitchedConnectivity::setOnline(bool isOnline)
{
    // Set before the signal, so a slot that checks connectivity gets the same answer.
    online = isOnline;
    Q_EMIT connectivityChanged(online ? QList<ConnectivityResult>{ConnectivityResult::wifi}
                                      : QList<ConnectivityResult>{ConnectivityResult::none});
}

namespace {

// The silent re-login, as the account service does it with the stored password.
QCoro::Task<> signInAgain(std::shared_ptr<SupabaseClient> client, std::shared_ptr<int> logins)
{
    // Counted before the attempt, so a refused login counts too. Both pointers are parameters
    // taken by value, which keeps them alive in this coroutine while it waits.
    ++*logins;
    auto signIn = client->auth().signInWithPassword(QStringLiteral("dana@example.com"), QStringLiteral("pw"));
    co_await signIn;
}

} // namespace

CloudSyncEngine::Options SyncWorld::fastOptions()
{
    CloudSyncEngine::Options options;
    options.periodicInterval = std::chrono::milliseconds(60000);
    options.startupGrace = std::chrono::milliseconds(100);
    return options;
}

SyncWorld::SyncWorld()
    : SyncWorld(fastOptions())
{ }

SyncWorld::SyncWorld(CloudSyncEngine::Options options, std::chrono::milliseconds requestTimeout)
{
    if (!standIn.start())
        qFatal("the stand-in did not start");
    companyId = standIn.addCompany(QStringLiteral("acme"), QStringLiteral("ACME"));
    standIn.addUser(QStringLiteral("dana@example.com"), QStringLiteral("pw"), companyId);
    SupabaseClientOptions clientOptions = fastBackendOptions();
    clientOptions.requestTimeout = requestTimeout;
    client = makeStandInClient(standIn, clientOptions);
    // Waited for here, so the engine is built over a client that already has a session; this login
    // is not counted in silentLogins.
    if (!QCoro::waitFor(
            client->auth().signInWithPassword(QStringLiteral("dana@example.com"), QStringLiteral("pw")))
             .ok())
        qFatal("sign-in at the stand-in failed");
    // The lambdas hold the client and the counter by shared pointer instead of capturing this, so
    // both last as long as the cloud client may call them.
    std::shared_ptr<SupabaseClient> held = client;
    cloud = std::make_shared<SupabaseAuditCloudClient>(
        [held, logins = silentLogins] { return signInAgain(held, logins); }, [held] { return held; });
    local.signIn();
    // The fixture owns its queue; the engine only borrows it.
    engine = std::make_unique<CloudSyncEngine>(std::shared_ptr<SyncQueue>(&local.queue, [](SyncQueue*) {}),
        &local.settings, &local.company, cloud, network, std::move(options));
}

SyncWorld::~SyncWorld()
{
    // The engine holds plain pointers into local, so it has to go before the fixture does.
    engine.reset();
}

bool SyncWorld::sync()
{
    // Runs an event loop until the run ends, so timers and queued slots also fire during this
    // call.
    return QCoro::waitFor(engine->syncNow());
}

namespace {

QString jsonText(const QJsonValue& value)
{
    // A JSON document takes only an array or object at its top, so the value is wrapped in an
    // array: the text led prints as ["led"], and an absent column as [null].
    return QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact));
}

} // namespace

void SyncWorld::seedWholeAudit()
{
    local.seedAudit();
    // Needs seedAudit to have left a pole in the exterior area, as the first one is dereferenced
    // without a check.
    const Pole pole = *local.database.polesOfArea(local.exteriorId).begin();
    PoleFloodRepository floods(local.queue);
    for (int i = 0; i < 2; ++i) {
        PoleFlood flood{
            .poleId = pole.id, .technology = PoleLightTechnology::led, .voltage = PoleVoltage::v277};
        // Fixed times a minute apart, 10:00 and 10:01, keep the two floods distinct and in a known
        // order.
        flood.createdAt = QDateTime(QDate(2026, 12, 1), QTime(10, i));
        floods.insertFlood(flood);
    }
}

QList<SyncWorld::RowDifference> SyncWorld::rowDifferences()
{
    QList<RowDifference> found;
    for (const QString& table : auditTables()) {
        const QHash<QString, QJsonObject> expected = expectedRows(table);
        const QHash<QString, QJsonObject> stored = cloudRows(table);
        for (auto it = expected.begin(); it != expected.end(); ++it) {
            if (!stored.contains(it.key())) {
                found.append({table, it.key(), QString(), QStringLiteral("not in the cloud")});
                // One entry stands for the whole row; without this each of its columns would be
                // listed as well.
                continue;
            }
            const QJsonObject inCloud = stored.value(it.key());
            for (auto column = it->begin(); column != it->end(); ++column) {
                // An absent column is undefined, which is not equal to null. Where null is
                // expected and the cloud has no such column, the entry therefore reads [null] on
                // both sides.
                if (inCloud.value(column.key()) != column.value())
                    found.append({table, it.key(), column.key(),
                        QStringLiteral("%1 is %2 in the cloud, %3 here")
                            .arg(column.key(), jsonText(inCloud.value(column.key())),
                                jsonText(column.value()))});
            }
        }
        // The first loop walks only the local ids, so rows that exist only in the cloud need this
        // second one.
        for (auto it = stored.begin(); it != stored.end(); ++it) {
            if (!expected.contains(it.key()))
                found.append({table, it.key(), QString(), QStringLiteral("in the cloud only")});
        }
        // The hash is keyed by id and folds duplicates together, so only the raw count shows them:
        // three stored rows under two ids give 3 against 2.
        if (standIn.rows(QStringLiteral("acme_") + table).size() != stored.size())
            found.append({table, QString(), QString(), QStringLiteral("two cloud rows for one id")});
    }
    return found;
}

QStringList SyncWorld::differences()
{
    QStringList lines;
    // The duplicate entry concerns a whole table and has no id, so its line has nothing between
    // the table and the colon.
    for (const RowDifference& difference : rowDifferences())
        lines << difference.table + u' ' + difference.id + QStringLiteral(": ") + difference.what;
    return lines;
}

const QStringList& SyncWorld::auditTables()
{
    // Each name serves twice: as it stands for the local table, and behind acme_ for the cloud
    // one. expectedRows treats any name it does not test for as pole_floods, so a table added here
    // needs its own branch there.
    static const QStringList tables{QStringLiteral("projects"), QStringLiteral("areas"),
        QStringLiteral("fixtures"), QStringLiteral("poles"), QStringLiteral("pole_floods")};
    return tables;
}

QHash<QString, QJsonObject> SyncWorld::expectedRows(const QString& table)
{
    DatabaseService& db = local.database;
    const QString tag = local.settings.load().deviceTag();
    UploadedPhotoPaths uploaded(db);
    QHash<QString, QJsonObject> rows;
    // A table name cannot be bound as a parameter, so it is joined into the text; it must be one
    // of auditTables(). The query gives only the ids, and each record is then loaded through the
    // database service.
    Statement ids = db.database().prepare(QStringLiteral("SELECT id FROM ") + table);
    while (ids.step()) {
        const QString id = ids.text(0);
        QJsonObject row;
        if (table == QLatin1String("projects")) {
            const Project p = *db.projectById(id);
            // A project row carries the device and creator stored with the project, with empty
            // text where they are unset; the other tables get this device's tag.
            row = p.toCloudRow(
                p.deviceId.value_or(QString()), p.creatorName.value_or(QString()), p.creatorUserId);
        } else if (table == QLatin1String("areas")) {
            row = uploaded.applied(*db.areaById(id)).toCloudRow(tag);
        } else if (table == QLatin1String("fixtures")) {
            row = uploaded.applied(*db.fixtureById(id)).toCloudRow(tag);
        } else if (table == QLatin1String("poles")) {
            row = uploaded.applied(*db.poleById(id)).toCloudRow(tag);
        } else {
            row = db.poleFloodById(id)->toCloudRow(tag);
        }
        // Leaving the column out here also drops it from the cloud side, where cloudRows picks by
        // these keys.
        row.remove(QStringLiteral("synced_at"));
        rows.insert(id, row);
    }
    return rows;
}

QHash<QString, QJsonObject> SyncWorld::cloudRows(const QString& table)
{
    const QHash<QString, QJsonObject> expected = expectedRows(table);
    QHash<QString, QJsonObject> rows;
    for (const QJsonValue& value : standIn.rows(QStringLiteral("acme_") + table)) {
        const QJsonObject stored = value.toObject();
        const QString id = stored.value(QStringLiteral("id")).toString();
        // The later row replaces the earlier one in the hash; the warning names the id, which the
        // entry in rowDifferences does not.
        if (rows.contains(id))
            qWarning("two cloud rows for one id: %s", qPrintable(id));
        QJsonObject picked;
        if (expected.contains(id)) {
            const QJsonObject want = expected.value(id);
            // Columns that only the cloud has are dropped, so they never count as a difference.
            for (auto it = want.begin(); it != want.end(); ++it)
                picked.insert(it.key(), stored.value(it.key()));
        } else {
            // With no local record to pick columns by, the whole row is kept apart from synced_at.
            picked = stored;
            picked.remove(QStringLiteral("synced_at"));
        }
        rows.insert(id, picked);
    }
    return rows;
}

QList<QJsonObject> SyncWorld::sentRows(const QString& table) const
{
    QList<QJsonObject> rows;
    const QString path = QStringLiteral("/rest/v1/acme_") + table;
    for (const auto& request : standIn.requests()) {
        if ((request.method != "POST" && request.method != "PATCH") || request.path != path)
            continue;
        const QJsonDocument body = QJsonDocument::fromJson(request.body);
        // A write may carry a list of rows or a single one, and both are flattened: a list of
        // three followed by a single row gives four entries.
        if (body.isArray()) {
            for (const QJsonValue& row : body.array())
                rows << row.toObject();
        } else {
            rows << body.object();
        }
    }
    return rows;
}
