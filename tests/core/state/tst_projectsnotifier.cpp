/*
 * Puts rows or raw bytes into database files under a temporary directory, reloads the projects
 * state through a real service and container, and checks the list, the count of unreadable rows
 * and the error text. init() makes the service first and hands its raw pointer to the container;
 * cleanup() takes them down in the opposite order. A test prepares the file, announces the warning
 * it expects and then calls load().
 */
#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "core/database/Database.h"
#include "core/database/DatabaseService.h"
#include "core/providers/ProviderContainer.h"
#include "core/repositories/RepositoryFixture.h"
#include "core/state/AuditListProviders.h"
#include "core/state/CoreProviders.h"
#include "core/state/ProjectsNotifier.h"

// The home screen's local audits: what a damaged, locked or partly unreadable database gives.
class TestProjectsNotifier : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<DatabaseService> m_service;
    std::unique_ptr<ProviderContainer> m_container;

    // QCoro::waitFor runs the event loop until the reload has ended, so the state read afterwards
    // is the finished one.
    ProjectsState load()
    {
        auto task = m_container->notifier(projectsProvider).reload();
        QCoro::waitFor(task);
        return m_container->read(projectsProvider);
    }

    QString path() const { return m_service->databasePath(); }

private Q_SLOTS:
    void init()
    {
        m_service = std::make_unique<DatabaseService>(DatabaseService::Options{
            m_dir.filePath(QStringLiteral("databases")), m_dir.filePath(QStringLiteral("legacy"))});
        m_container = std::make_unique<ProviderContainer>(
            std::vector<ProviderOverride>{localDbProvider.overrideWithValue(m_service.get())});
    }

    void cleanup()
    {
        // The container goes first because its override holds a raw pointer to the service. The
        // directory goes last, since some platforms refuse to delete a file that is still open.
        m_container.reset();
        m_service.reset();
        QDir(m_dir.path()).removeRecursively();
    }

    void unreadableAuditIsCountedAndTheOthersShown()
    {
        for (const char* id : {"p1", "p2", "p3"})
            DatabaseService::insertRow(m_service->database(), QStringLiteral("projects"),
                RepositoryFixture::project(QLatin1String(id)).toMap());
        // Spoils one good row with a date that has no time. Of three rows p2 is counted and two
        // are shown; the error stays unset.
        m_service->database().exec(
            QStringLiteral("UPDATE projects SET updatedAt = '2024-03-05' WHERE id = 'p2'"));
        // Must stand before load(): Qt Test also fails the test if the announced warning does not
        // come.
        QTest::ignoreMessage(
            QtWarningMsg, QRegularExpression(QStringLiteral("projects p2, column updatedAt")));
        const ProjectsState state = load();
        QCOMPARE(state.projects.size(), 2);
        QCOMPARE(state.unreadableCount, 1);
        QCOMPARE(state.error, std::nullopt);
    }

    // A file that is not a database is no empty device: the state says what happened and where the
    // kept file is, and the file is left exactly as it was, also after a retry.
    void damagedFileSaysWhatAndWhereAndIsKept()
    {
        QDir().mkpath(QFileInfo(path()).path());
        // 45 bytes repeated 200 times, 9000 in all.
        const QByteArray before = QByteArray("this is no database, but it is someone's file").repeated(200);
        {
            QFile file(path());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(before);
        }
        // The second round is the retry. The warning is announced again in it, because one
        // announcement covers one message.
        for (int attempt = 0; attempt < 2; ++attempt) {
            QTest::ignoreMessage(
                QtWarningMsg, QRegularExpression(QStringLiteral("^Audits could not be read")));
            const ProjectsState state = load();
            QVERIFY(state.projects.isEmpty());
            QVERIFY(!state.isLoading);
            QVERIFY(state.error);
            QVERIFY2(state.error->contains(QStringLiteral("damaged and cannot be read")),
                qPrintable(*state.error));
            QVERIFY(state.error->contains(QStringLiteral("kept")));
            QVERIFY(state.error->contains(QDir::toNativeSeparators(path())));
        }
        QFile file(path());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
    }

    // Held by another program past the wait: said so; once it lets go, a retry shows the audits.
    void lockedFileSaysSoAndARetryReadsIt()
    {
        DatabaseService::insertRow(m_service->database(), QStringLiteral("projects"),
            RepositoryFixture::project(QStringLiteral("p1")).toMap());
        // The container has to go before the service it points to is replaced.
        m_container.reset();
        m_service = std::make_unique<DatabaseService>(DatabaseService::Options{
            m_dir.filePath(QStringLiteral("databases")), m_dir.filePath(QStringLiteral("legacy")), 50});
        m_container = std::make_unique<ProviderContainer>(
            std::vector<ProviderOverride>{localDbProvider.overrideWithValue(m_service.get())});
        // A second connection plays the other program. BEGIN EXCLUSIVE takes its lock at once,
        // without waiting for a first write.
        auto holder = Database::open(path());
        holder->exec(QStringLiteral("BEGIN EXCLUSIVE"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Audits could not be read")));
        ProjectsState state = load();
        QVERIFY(state.error);
        QVERIFY2(
            state.error->contains(QStringLiteral("in use by another program")), qPrintable(*state.error));
        holder->exec(QStringLiteral("COMMIT"));
        // Same service and container as in the failed load: the retry must clear the old error
        // too.
        state = load();
        QCOMPARE(state.error, std::nullopt);
        QCOMPARE(state.projects.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestProjectsNotifier)
#include "tst_projectsnotifier.moc"
