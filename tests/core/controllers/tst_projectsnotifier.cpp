#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "core/controllers/ProjectsNotifier.h"
#include "core/database/Database.h"
#include "core/database/DatabaseService.h"
#include "core/database/Statement.h"
#include "core/providers/ProviderContainer.h"
#include "core/repositories/RepositoryFixture.h"
#include "core/services/AuditListProviders.h"
#include "core/services/CoreProviders.h"
#include "core/settings/AppSettings.h"
#include "support/home/AuditSeeds.h"

// The home screen's local audits: what a damaged, locked or partly unreadable database gives.
class TestProjectsNotifier : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<DatabaseService> m_service;
    std::unique_ptr<ProviderContainer> m_container;
    ProviderSubscription m_listening;

    ProjectsState load()
    {
        auto task = m_container->notifier(projectsProvider).reload();
        QCoro::waitFor(task);
        return m_container->read(projectsProvider);
    }

    QString path() const { return m_service->databasePath(); }

    static QStringList idsOf(const QList<Project>& projects)
    {
        QStringList ids;
        for (const Project& project : projects)
            ids << project.id;
        return ids;
    }

    // The list as one read of the file gives it.
    QStringList storedIds() { return idsOf(m_service->allProjects()); }

    // Every audit written again as it was, more of them than a reload takes by row (a sync's rewrite):
    // the next reload reads the list again.
    void rewriteMoreThanAReloadTakes()
    {
        m_service->database().exec(QStringLiteral("UPDATE projects SET name = name"));
        QVERIFY(m_service->projectCount() > ProjectsNotifier::kChangesTaken);
    }

    // The state once the rest of the list has been read, or none when it never is.
    std::optional<ProjectsState> whole()
    {
        if (!QTest::qWaitFor([this] { return m_container->read(projectsProvider).isWhole(); }, 20000))
            return std::nullopt;
        return m_container->read(projectsProvider);
    }

private Q_SLOTS:
    void init()
    {
        m_service = std::make_unique<DatabaseService>(DatabaseService::Options{
            m_dir.filePath(QStringLiteral("databases")), m_dir.filePath(QStringLiteral("legacy"))});
        // No screen paints here: the rest of a list does not wait for one.
        makeContainer(ProjectsNotifier::Options{std::chrono::milliseconds(0)});
    }

    void makeContainer(ProjectsNotifier::Options options)
    {
        m_listening = {};
        m_container = std::make_unique<ProviderContainer>(
            std::vector<ProviderOverride>{localDbProvider.overrideWithValue(m_service.get()),
                projectsOptionsProvider.overrideWithValue(options)});
        // As the home screen does: without a listener the list would go between two reads.
        m_listening = m_container->hold(projectsProvider, this);
    }

    void cleanup()
    {
        m_listening = {};
        m_container.reset();
        m_service.reset();
        QDir(m_dir.path()).removeRecursively();
    }

    void unreadableAuditIsCountedAndTheOthersShown()
    {
        for (const char* id : {"p1", "p2", "p3"})
            DatabaseService::insertRow(m_service->database(), QStringLiteral("projects"),
                RepositoryFixture::project(QLatin1String(id)).toMap());
        m_service->database().exec(
            QStringLiteral("UPDATE projects SET updatedAt = '2024-03-05' WHERE id = 'p2'"));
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
        const QByteArray before = QByteArray("this is no database, but it is someone's file").repeated(200);
        {
            QFile file(path());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(before);
        }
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
    // More audits than a first read: the newest come at once with every audit counted by group and creator,
    // and the rest follows in runs; a write between the runs or a reload before they end still leaves one
    // whole list in the file's order.
    // The first rest of a list is read on threads of their own, a later one here in runs: both ways.
    void aLargeListComesNewestFirstAndThenWhole_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<bool>("later");
        for (const bool later : {false, true}) {
            const char* read = later ? ", a later read" : ", the first read";
            QTest::addRow("nothing%s", read) << "nothing" << later;
            QTest::addRow("an audit written during the read%s", read) << "write" << later;
            QTest::addRow("reloaded before the read ends%s", read) << "reload" << later;
        }
    }

    void aLargeListComesNewestFirstAndThenWhole()
    {
        QFETCH(QString, meanwhile);
        QFETCH(bool, later);
        const auto stored = ProjectsNotifier::kRun + ProjectsNotifier::kFirstRead + 7;
        AuditSeeds seeds;
        seeds.count = int(stored);
        seeds.creatorUserId = QStringLiteral("u1");
        seeds.writeTo(*m_service);
        m_service->database().exec(
            QStringLiteral("UPDATE projects SET creatorUserId = 'u2' WHERE id = 'seed-3'"));
        if (later) {
            load();
            QVERIFY(whole());
            rewriteMoreThanAReloadTakes();
        }
        const ProjectsState first = load();
        QVERIFY(!first.isWhole());
        QCOMPARE(idsOf(first.projects).mid(0, ProjectsNotifier::kFirstRead),
            storedIds().mid(0, ProjectsNotifier::kFirstRead));
        qsizetype counted = 0;
        qsizetype completed = 0;
        qsizetype ofOther = 0;
        for (const AuditGroupCount& group : *first.groupCounts) {
            counted += group.count;
            completed += group.completed ? group.count : 0;
            ofOther += group.creatorUserId == u"u2" ? group.count : 0;
        }
        QCOMPARE(counted, stored);
        QCOMPARE(completed, (stored + 2) / 3);
        QCOMPARE(ofOther, 1);
        if (meanwhile == u"write") {
            Project added = RepositoryFixture::project(QStringLiteral("added"));
            added.updatedAt = QDateTime::currentDateTime();
            DatabaseService::insertRow(m_service->database(), QStringLiteral("projects"), added.toMap());
        } else if (meanwhile == u"reload") {
            QTest::qWait(1);
            load();
        }
        const std::optional<ProjectsState> read = whole();
        QVERIFY(read);
        const QStringList ids = idsOf(read->projects);
        QCOMPARE(ids, storedIds());
        QCOMPARE(ids.size(), stored + (meanwhile == u"write" ? 1 : 0));
        QCOMPARE(QSet<QString>(ids.cbegin(), ids.cend()).size(), ids.size());
    }

    // The rest of a long list waits for the newest to be painted, whose paint its read would hold
    // back, and follows that paint; a list that nobody paints is not held back past the wait.
    void theRestFollowsThePaintOfTheNewest_data()
    {
        QTest::addColumn<bool>("painted");
        QTest::newRow("painted") << true;
        QTest::newRow("never painted") << false;
    }

    void theRestFollowsThePaintOfTheNewest()
    {
        QFETCH(bool, painted);
        makeContainer(ProjectsNotifier::Options{std::chrono::milliseconds(painted ? 3'600'000 : 50)});
        AuditSeeds seeds;
        seeds.count = int(ProjectsNotifier::kFirstRead + 40);
        seeds.writeTo(*m_service);
        QVERIFY(!load().isWhole());
        if (painted) {
            QTest::qWait(100);
            QVERIFY(!m_container->read(projectsProvider).isWhole());
            m_container->notifier(projectsProvider).newestPainted();
        }
        const std::optional<ProjectsState> read = whole();
        QVERIFY(read);
        QCOMPARE(idsOf(read->projects), storedIds());
    }

    // A notifier that goes while the rest of its list waits for the paint takes the wait with it, and
    // reads nothing of the rest on its way out.
    void aRestWaitingForThePaintGoesWithItsNotifier()
    {
        makeContainer(ProjectsNotifier::Options{std::chrono::milliseconds(3'600'000)});
        AuditSeeds seeds;
        seeds.count = int(ProjectsNotifier::kFirstRead + 40);
        seeds.writeTo(*m_service);
        QVERIFY(!load().isWhole());
        m_listening = {};
        m_container.reset();
        QTest::qWait(20);
        QVERIFY(!m_service->projectsAheadPending());
    }

    // The counts the groups show while the list is not whole are those the whole list gives, under each
    // way of seeing the device's audits.
    void groupCountsAgreeWithTheVisibleList_data()
    {
        QTest::addColumn<QString>("access");
        QTest::newRow("settings not read yet") << "unread";
        QTest::newRow("signed in, full access") << "full";
        QTest::newRow("signed in, limited access") << "limited";
    }

    void groupCountsAgreeWithTheVisibleList()
    {
        QFETCH(QString, access);
        Database& db = m_service->database();
        int n = 0;
        // Creator user id, device tag, status (none is a draft).
        for (const auto& [creator, device, status] : {std::tuple{"u-ana", "Ana_dev1", "2"},
                 std::tuple{"u-bob", "Bob_dev2", "1"}, std::tuple{"", "Old_dev1", "0"},
                 std::tuple{"", "Ana_dev2", "2"}, std::tuple{"", "", "1"}, std::tuple{"", "-", "0"},
                 std::tuple{"u-ana", "Ana_dev9", "NULL"}, std::tuple{"u-ana", "Ana_dev1", "1"}}) {
            const QString id = QStringLiteral("a%1").arg(n++);
            DatabaseService::insertRow(
                db, QStringLiteral("projects"), RepositoryFixture::project(id).toMap());
            db.exec(QStringLiteral(
                "UPDATE projects SET creatorUserId = NULLIF('%1', ''), deviceId = NULLIF('%2', '-'), "
                "status = %3 WHERE id = '%4'")
                        .arg(QLatin1String(creator), QLatin1String(device), QLatin1String(status), id));
        }
        SettingsState settings;
        if (access != u"unread") {
            AppSettings signedIn;
            signedIn.deviceId = QStringLiteral("dev1");
            signedIn.userName = QStringLiteral("Ana");
            signedIn.companyUserId = QStringLiteral("u-ana");
            signedIn.accessType = access == u"limited" ? AccessType::limited : AccessType::full;
            signedIn.allowedProjectIds = {QStringLiteral("a0"), QStringLiteral("a2"), QStringLiteral("a5")};
            settings = SettingsState{signedIn, false};
        }
        AuditVisibility::StatusCounts expected;
        for (const Project& project : AuditVisibility::visibleProjects(m_service->allProjects(), settings))
            (project.status == AuditStatus::completed ? expected.completed : expected.inProgress) += 1;
        const auto onlyIds
            = settings.hasFullAccess() ? std::nullopt : std::optional(settings.allowedProjectIds());
        const AuditVisibility::StatusCounts counted
            = AuditVisibility::visibleStatusCounts(m_service->projectGroupCounts(onlyIds), settings);
        QCOMPARE(counted.inProgress, expected.inProgress);
        QCOMPARE(counted.completed, expected.completed);
        QVERIFY(counted.inProgress + counted.completed > 0);
    }

    // Rows that cannot be read, past the newest, stay in their group while the rest is read and after:
    // the groups never change their counts when the list becomes whole. A row of an unknown status is in
    // no group at either time.
    void groupCountsOfUnreadableAuditsAgreeBeforeAndAfterTheWholeRead()
    {
        AuditSeeds seeds;
        seeds.count = int(ProjectsNotifier::kFirstRead + 30);
        seeds.writeTo(*m_service);
        m_service->database().exec(
            QStringLiteral("UPDATE projects SET updatedAt = '2024-03-05' WHERE id = 'seed-5';"
                           "UPDATE projects SET createdAt = 'soon', status = 2 WHERE id = 'seed-10';"
                           "UPDATE projects SET status = 9 WHERE id = 'seed-15'"));
        for (const char* left :
            {"seed-5, column updatedAt", "seed-10, column createdAt", "seed-15, column status"})
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QLatin1String(left)));
        const SettingsState settings = m_container->read(settingsProvider);
        const auto countsNow = [&] {
            const ProjectsState state = m_container->read(projectsProvider);
            return AuditVisibility::ownStatusCounts(
                state, AuditVisibility::visibleProjects(state.projects, settings), settings);
        };
        const ProjectsState first = load();
        QVERIFY(!first.isWhole());
        const AuditVisibility::StatusCounts partial = countsNow();
        QVERIFY(whole());
        QCOMPARE(m_container->read(projectsProvider).unreadableCount, 3);
        const AuditVisibility::StatusCounts counted = countsNow();
        QCOMPARE(counted, partial);
        QCOMPARE(counted.inProgress + counted.completed, seeds.count - 1);
    }

    // A reload of a whole list shows the newest read again above the audits held before, so the list keeps
    // its length (and the home its place) until the rest has been read.
    void reloadKeepsTheHeldAuditsBelowTheNewest()
    {
        AuditSeeds seeds;
        seeds.count = int(ProjectsNotifier::kFirstRead * 3);
        seeds.writeTo(*m_service);
        load();
        QVERIFY(whole());
        rewriteMoreThanAReloadTakes();
        m_service->database().exec(
            QStringLiteral("UPDATE projects SET updatedAt = '2027-01-01T08:00:00.000' WHERE id = 'seed-5'"));
        const ProjectsState reloaded = load();
        QVERIFY(!reloaded.isWhole());
        const QStringList ids = idsOf(reloaded.projects);
        QCOMPARE(ids.size(), seeds.count);
        QCOMPARE(ids.first(), QStringLiteral("seed-5"));
        QCOMPARE(ids.count(QStringLiteral("seed-5")), 1);
        const std::optional<ProjectsState> read = whole();
        QVERIFY(read);
        QCOMPARE(idsOf(read->projects), storedIds());
    }

    // A reload of a whole list after more changes than it takes by row (a sync's): the rest read ends as
    // the file is, whether the held audits still match it to their end or part way.
    void reloadEndsAsTheFileIs_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("nothing changed") << "nothing";
        QTest::newRow("the oldest audit removed") << "oldest";
        QTest::newRow("an audit in the middle removed") << "middle";
        QTest::newRow("an audit added at the end") << "added";
    }

    void reloadEndsAsTheFileIs()
    {
        QFETCH(QString, change);
        AuditSeeds seeds;
        seeds.count = int(ProjectsNotifier::kRun + ProjectsNotifier::kFirstRead * 2);
        seeds.writeTo(*m_service);
        load();
        const std::optional<ProjectsState> before = whole();
        QVERIFY(before);
        const QStringList held = idsOf(before->projects);
        Database& db = m_service->database();
        rewriteMoreThanAReloadTakes();
        if (change == u"oldest" || change == u"middle") {
            Statement remove = db.prepare(QStringLiteral("DELETE FROM projects WHERE id = ?"));
            remove.bind(1, change == u"oldest" ? held.last() : held.at(ProjectsNotifier::kRun + 5));
            remove.run();
        } else if (change == u"added") {
            Project added = RepositoryFixture::project(QStringLiteral("added"));
            added.updatedAt = QDateTime::fromString(QStringLiteral("2001-01-01T08:00:00"), Qt::ISODate);
            DatabaseService::insertRow(db, QStringLiteral("projects"), added.toMap());
        }
        const ProjectsState reloaded = load();
        QVERIFY(!reloaded.isWhole());
        QCOMPARE(idsOf(reloaded.projects), held);
        const std::optional<ProjectsState> read = whole();
        QVERIFY(read);
        QCOMPARE(idsOf(read->projects), storedIds());
        QCOMPARE(read->projects, m_service->allProjects());
    }

    // A reload of a whole list takes what was written since it was read, by whatever wrote it, and is
    // published whole at once as the file is; nothing written, nothing is published.
    void reloadTakesWhatWasWritten_data()
    {
        QTest::addColumn<QString>("write");
        QTest::addColumn<int>("published");
        const auto sql = [](const char* name, const char* text, int published = 1) {
            QTest::newRow(name) << QString::fromLatin1(text) << published;
        };
        sql("an audit saved: to the top",
            "UPDATE projects SET name = 'Depot', updatedAt = '2027-01-01T08:00:00.000' WHERE id = 'seed-40'");
        sql("an audit completed in its place", "UPDATE projects SET status = 2 WHERE id = 'seed-41'");
        sql("an audit written back with an older time: down the list",
            "UPDATE projects SET updatedAt = '2001-01-01T08:00:00.000' WHERE id = 'seed-2'");
        sql("the oldest deleted", "DELETE FROM projects WHERE id = 'seed-0'");
        sql("two audits swap places",
            "UPDATE projects SET updatedAt = (SELECT updatedAt FROM projects WHERE id = 'seed-10') WHERE id "
            "= "
            "'seed-90'; UPDATE projects SET updatedAt = '2001-01-01T08:00:00.000' WHERE id = 'seed-10'");
        sql("written as it was", "UPDATE projects SET name = name WHERE id = 'seed-7'", 0);
        QTest::newRow("an audit added") << "add" << 1;
        QTest::newRow("written by another connection") << "other" << 1;
    }

    void reloadTakesWhatWasWritten()
    {
        QFETCH(QString, write);
        QFETCH(int, published);
        AuditSeeds seeds;
        seeds.count = int(ProjectsNotifier::kFirstRead * 2);
        seeds.writeTo(*m_service);
        load();
        QVERIFY(whole());
        if (write == u"add") {
            Project added = RepositoryFixture::project(QStringLiteral("added"));
            added.updatedAt = QDateTime::fromString(QStringLiteral("2020-06-01T08:00:00"), Qt::ISODate);
            DatabaseService::insertRow(m_service->database(), QStringLiteral("projects"), added.toMap());
        } else if (write == u"other") {
            Database::open(path())->exec(
                QStringLiteral("UPDATE projects SET updatedAt = '2027-02-01T08:00:00.000', status = 2 WHERE "
                               "id = 'seed-70'"));
        } else {
            m_service->database().exec(write);
        }
        auto& notifier = m_container->notifier(projectsProvider);
        QList<bool> seenWhole;
        connect(&notifier, &NotifierBase::changed, this,
            [&] { seenWhole << m_container->read(projectsProvider).isWhole(); });
        const ProjectsState reloaded = load();
        QCOMPARE(seenWhole, QList<bool>(published, true));
        QCOMPARE(reloaded.projects, m_service->allProjects());
        // And the next write after it as well.
        m_service->database().exec(
            QStringLiteral("UPDATE projects SET updatedAt = '2028-01-01T08:00:00.000' WHERE id = 'seed-50'"));
        QCOMPARE(load().projects, m_service->allProjects());
    }

    // A write on another connection while the rest of a large list is read (another program's, which the
    // runs cannot tell from their own reads) is mended by the next reload, which ends as the file is.
    void aWriteOfAnotherConnectionDuringTheReadIsTakenNext()
    {
        AuditSeeds seeds;
        seeds.count = int(ProjectsNotifier::kRun * 2 + ProjectsNotifier::kFirstRead);
        seeds.writeTo(*m_service);
        QVERIFY(!load().isWhole());
        {
            auto other = Database::open(path());
            QTest::qWait(3);
            // The oldest audit moves to the top, and one in the middle goes.
            other->exec(QStringLiteral(
                "UPDATE projects SET updatedAt = '2027-03-01T08:00:00.000' WHERE id = 'seed-0'; "
                "DELETE FROM projects WHERE id = 'seed-%1'")
                            .arg(ProjectsNotifier::kRun));
        }
        QVERIFY(whole());
        const ProjectsState reloaded = load();
        QVERIFY(reloaded.isWhole());
        QCOMPARE(idsOf(reloaded.projects), storedIds());
    }

    void lockedFileSaysSoAndARetryReadsIt()
    {
        DatabaseService::insertRow(m_service->database(), QStringLiteral("projects"),
            RepositoryFixture::project(QStringLiteral("p1")).toMap());
        m_container.reset();
        m_service = std::make_unique<DatabaseService>(DatabaseService::Options{
            m_dir.filePath(QStringLiteral("databases")), m_dir.filePath(QStringLiteral("legacy")), 50});
        m_container = std::make_unique<ProviderContainer>(
            std::vector<ProviderOverride>{localDbProvider.overrideWithValue(m_service.get())});
        auto holder = Database::open(path());
        holder->exec(QStringLiteral("BEGIN EXCLUSIVE"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Audits could not be read")));
        ProjectsState state = load();
        QVERIFY(state.error);
        QVERIFY2(
            state.error->contains(QStringLiteral("in use by another program")), qPrintable(*state.error));
        holder->exec(QStringLiteral("COMMIT"));
        state = load();
        QCOMPARE(state.error, std::nullopt);
        QCOMPARE(state.projects.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestProjectsNotifier)
#include "tst_projectsnotifier.moc"
