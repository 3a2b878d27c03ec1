#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QtTest>

#include <random>

#include "core/database/Database.h"
#include "core/database/Statement.h"
#include "core/repositories/PhotoUploadQueue.h"
#include "model/Fixture.h"
#include "model/Pole.h"
#include "model/Project.h"
#include "support/sync/SyncWorld.h"

namespace {

constexpr int kKills = 20;

QString writePhoto(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    file.write(QByteArray("\xFF\xD8\xFF\xE0 a picture", 14));
    return path;
}

int scalar(Database& db, const QString& sql)
{
    Statement stmt = db.prepare(sql);
    return stmt.step() ? int(stmt.integer(0)) : -1;
}

} // namespace

// The sync engine in a process of its own, killed with SIGKILL at moments drawn from a fixed seed while it
// pushes an audit and its photos to the stand-in; between runs the auditor keeps working. After every
// kill nothing is lost (whatever the cloud does not hold as it is here still waits in a queue) and nothing
// is doubled; the last run drains both queues and the cloud equals the local rows.
class TestSyncKill : public QObject
{
    Q_OBJECT

    SyncWorld* m_world = nullptr;
    std::mt19937 m_random{19};
    std::shared_ptr<PhotoUploadQueue> m_photos;
    QString m_photoPoleId;

    int draw(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }

    QStringList childArguments() const
    {
        return {QStringLiteral("--data"), m_world->local.dir.path(), QStringLiteral("--url"),
            m_world->standIn.url().toString(), QStringLiteral("--anon-key"), m_world->standIn.anonKey(),
            QStringLiteral("--email"), QStringLiteral("dana@example.com"), QStringLiteral("--password"),
            QStringLiteral("pw")};
    }

    // What an auditor does between two runs: renames a pole, adds or deletes a fixture, edits the audit.
    void workLocally()
    {
        AuditFixture& local = m_world->local;
        for (int step = draw(1, 3); step > 0; --step) {
            switch (draw(0, 3)) {
            case 0: {
                QList<Pole> poles = local.database.polesOfArea(local.exteriorId);
                Pole pole = poles.at(draw(0, int(poles.size()) - 1));
                pole.spaceName = QStringLiteral("Row %1").arg(draw(1, 999));
                local.poles.updatePole(pole);
                break;
            }
            case 1:
                local.addFixtures(local.interiorId, draw(1, 9));
                break;
            case 2: {
                const QList<Fixture> fixtures = local.database.fixturesOfArea(local.interiorId);
                if (fixtures.size() > 1)
                    local.fixtures.deleteFixture(fixtures.at(draw(0, int(fixtures.size()) - 1)).id);
                break;
            }
            default: {
                Project project = *local.database.projectById(QStringLiteral("audit-1"));
                project.summaryNotes = QStringLiteral("Walked again, note %1").arg(draw(1, 999));
                local.projects->updateProject(project);
            }
            }
        }
    }

    // Requests of a whole run of what waits now: the sign-in, one a row (two for the audit, whose owner
    // is read first), four a photo; the kill falls on one of them.
    int requestsOfARun()
    {
        return 1 + m_world->local.queue.pendingCount() + 1 + 4 * m_photos->pendingCount();
    }

    enum class Moment {
        inFlight, // the n-th request has arrived and is not carried out: it hangs until the kill
        answered, // a few milliseconds after the n-th request was carried out and answered
    };

    // Runs the child and kills it at the moment drawn, on its n-th request (never for 0). killed says
    // whether the kill came before the run's end.
    void run(int n, Moment moment, int delayMs, bool& killed)
    {
        QProcess child;
        child.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/sync_child"));
        child.setArguments(childArguments());
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        BackendStandIn& standIn = m_world->standIn;
        int received = 0;
        int handled = 0;
        bool kill = false;
        QObject context;
        if (n > 0 && moment == Moment::inFlight) {
            standIn.faultRequestAt(n - 1, BackendStandIn::Fault::hang);
            connect(&standIn, &BackendStandIn::requestReceived, &context, [&](const QString&) {
                if (++received == n) {
                    kill = true;
                    child.kill();
                }
            });
        } else if (n > 0) {
            connect(&standIn, &BackendStandIn::requestHandled, &context, [&](const QString&) {
                if (++handled != n)
                    return;
                kill = true;
                QTimer::singleShot(delayMs, &context, [&child] { child.kill(); });
            });
        }
        child.start();
        QVERIFY(child.waitForStarted(10000));
        QTRY_VERIFY_WITH_TIMEOUT(child.state() == QProcess::NotRunning, 30000);
        standIn.clearFaults();
        killed = kill && child.exitStatus() == QProcess::CrashExit;
        if (!killed) {
            QCOMPARE(child.exitStatus(), QProcess::NormalExit);
            QCOMPARE(child.exitCode(), 0);
        }
    }

    // Whatever the cloud does not hold as it is here still waits in a queue, and nothing is there twice.
    void checkNothingLostOrDoubled(const QString& round)
    {
        Database& db = m_world->local.database.database();
        Statement integrity = db.prepare(QStringLiteral("PRAGMA integrity_check"));
        QVERIFY(integrity.step());
        QCOMPARE(integrity.text(0), QStringLiteral("ok"));
        QCOMPARE(
            scalar(db,
                QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 FROM sync_queue GROUP BY tableName, recordId "
                               "HAVING COUNT(*) > 1)")),
            0);
        for (const SyncWorld::RowDifference& difference : m_world->rowDifferences()) {
            const QString line
                = round + u' ' + difference.table + u' ' + difference.id + u' ' + difference.what;
            QVERIFY2(!difference.id.isEmpty(), qPrintable(line));
            const bool queued = m_world->local.queue.hasPendingEntry(difference.table, difference.id);
            // The photo pass writes the link and its own updated_at into the row of a photo's record.
            const bool photoPending = difference.id == m_photoPoleId
                && (m_photos->pendingCount() > 0 || difference.column == QLatin1String("updated_at"));
            QVERIFY2(queued || photoPending, qPrintable(line));
        }
        const QJsonArray photoRows = m_world->standIn.rows(QStringLiteral("acme_photos"));
        QSet<QString> storagePaths;
        for (const QJsonValue& row : photoRows)
            storagePaths.insert(row.toObject().value(QStringLiteral("storage_path")).toString());
        QCOMPARE(storagePaths.size(), photoRows.size());
        QVERIFY(photoRows.size() <= 2);
        if (const auto pole = m_world->standIn.row(QStringLiteral("acme_poles"), m_photoPoleId)) {
            const QStringList links
                = pole->value(QStringLiteral("photo_urls")).toString().split(u'|', Qt::SkipEmptyParts);
            QCOMPARE(QSet<QString>(links.begin(), links.end()).size(), links.size());
            // A link names a file that is in the bucket.
            QStringList linked = links;
            linked << pole->value(QStringLiteral("pole_photo_url")).toString();
            for (const QString& path : linked)
                QVERIFY2(path.isEmpty()
                        || !m_world->standIn.object(QStringLiteral("audit-photos/") + path).isEmpty(),
                    qPrintable(path));
        }
    }

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void killedRunsLoseAndDoubleNothing()
    {
        SyncWorld world;
        m_world = &world;
        world.seedWholeAudit();
        m_photos = std::make_shared<PhotoUploadQueue>(world.local.database);
        AuditFixture& local = world.local;
        Pole pole = local.database.polesOfArea(local.exteriorId).first();
        m_photoPoleId = pole.id;
        pole.polePhotoUrl = writePhoto(local.dir.filePath(QStringLiteral("pole.jpg")));
        pole.photoUrls = {writePhoto(local.dir.filePath(QStringLiteral("extra.jpg")))};
        local.poles.updatePole(pole);
        m_photos->enqueue(
            local.exteriorId, pole.id, QStringLiteral("pole_photo"), *pole.polePhotoUrl, "audit-1");
        m_photos->enqueue(
            local.exteriorId, pole.id, QStringLiteral("pole"), pole.photoUrls.first(), "audit-1");

        int kills = 0;
        for (int round = 0; kills < kKills; ++round) {
            QVERIFY2(round < 3 * kKills, "the runs end before the kills land");
            if (round > 0)
                workLocally();
            const int n = draw(1, requestsOfARun());
            const Moment moment = draw(0, 1) == 0 ? Moment::inFlight : Moment::answered;
            bool killed = false;
            run(n, moment, draw(0, 3), killed);
            if (QTest::currentTestFailed())
                return;
            kills += killed ? 1 : 0;
            checkNothingLostOrDoubled(QStringLiteral("round %1, request %2:").arg(round).arg(n));
            if (QTest::currentTestFailed())
                return;
        }

        bool killed = false;
        run(0, Moment::answered, 0, killed);
        QVERIFY(!QTest::currentTestFailed());
        QCOMPARE(local.queue.pendingCount(), 0);
        QCOMPARE(m_photos->pendingCount(), 0);
        checkNothingLostOrDoubled(QStringLiteral("drained:"));
        QCOMPARE(world.standIn.rows(QStringLiteral("acme_photos")).size(), 2);
        const QJsonObject cloudPole = *world.standIn.row(QStringLiteral("acme_poles"), m_photoPoleId);
        QVERIFY(cloudPole.value(QStringLiteral("pole_photo_url"))
                    .toString()
                    .endsWith(QLatin1String("/pole.jpg")));
        QVERIFY(
            cloudPole.value(QStringLiteral("photo_urls")).toString().endsWith(QLatin1String("/extra.jpg")));
        m_world = nullptr;
    }
};

QTEST_GUILESS_MAIN(TestSyncKill)
#include "tst_synckill.moc"
