/*
 * Checks who may edit an audit, when it is read-only and when it counts as changed after
 * completion. A shared helper builds an audit created by Dana, and the tests put it in a
 * ProjectDetailState or hand it to projectCanEdit, then vary who is looking at it. Ownership comes
 * first in these rules: an owner may edit at once, while another signed-in user needs the team
 * editing flag and a live session together. The last test covers copyWith, which makes a changed
 * state from an earlier one.
 */
#include <QtTest>

#include "core/records/ProjectDetailState.h"

namespace {

// The creator is fixed as Dana on dev1 with user id cu-1, so the rows of permissions differ in the
// viewer and in these two flags.
Project audit(bool allowTeamEditing, bool collaborationActive)
{
    Project p;
    p.name = QStringLiteral("Plaza");
    p.deviceId = QStringLiteral("Dana_dev1");
    p.creatorName = QStringLiteral("Dana");
    p.creatorUserId = QStringLiteral("cu-1");
    p.allowTeamEditing = allowTeamEditing;
    p.isCollaborationActive = collaborationActive;
    return p;
}

} // namespace

class TestProjectDetailState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void permissions_data()
    {
        QTest::addColumn<bool>("isCloud");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("companyUserId");
        QTest::addColumn<bool>("teamEditing");
        QTest::addColumn<bool>("live");
        QTest::addColumn<bool>("owner");
        QTest::addColumn<bool>("canEdit");
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("owner of a team audit") << true << "Dana_dev1"
                                               << "cu-1" << false << false << true << true << false;
        QTest::newRow("team audit, editing off") << true << "Sam_dev2"
                                                 << "cu-2" << false << false << false << false << true;
        // Team editing alone is not enough: without a live session someone who is not the owner
        // can still only read.
        QTest::newRow("team audit, editing on, no session")
            << true << "Sam_dev2"
            << "cu-2" << true << false << false << false << true;
        QTest::newRow("team audit, live session") << true << "Sam_dev2"
                                                  << "cu-2" << true << true << false << true << false;
        // A session without team editing lets nobody else edit.
        QTest::newRow("session but editing off") << true << "Sam_dev2"
                                                 << "cu-2" << false << true << false << false << true;
        // isReadOnly is not the opposite of canEditProject: here Sam may not edit, yet the audit
        // is not read-only because isCloud is false.
        QTest::newRow("a local audit is never read-only")
            << false << "Sam_dev2"
            << "cu-2" << false << false << false << false << false;
        QTest::newRow("no signed-in user") << true << ""
                                           << "" << false << false << false << true << false;
    }
    void permissions()
    {
        QFETCH(bool, isCloud);
        QFETCH(QString, tag);
        QFETCH(QString, companyUserId);
        QFETCH(bool, teamEditing);
        QFETCH(bool, live);
        ProjectDetailState state;
        state.isCloud = isCloud;
        state.project = audit(teamEditing, live);
        // An empty cell leaves the field as a new state has it, so the last row tests values never
        // set and not empty texts.
        if (!tag.isEmpty())
            state.deviceTag = tag;
        if (!companyUserId.isEmpty())
            state.companyUserId = companyUserId;
        QTEST(state.isOwner(), "owner");
        QTEST(state.canEditProject(), "canEdit");
        QTEST(state.isReadOnly(), "readOnly");
    }

    // Who owns an audit read from the cloud, with team editing off so that only the owner may edit.
    void ownerOfACloudAudit_data()
    {
        QTest::addColumn<QString>("deviceId");
        QTest::addColumn<QString>("creatorUserId");
        QTest::addColumn<QString>("companyUserId");
        QTest::addColumn<bool>("canEdit");
        QTest::newRow("same device") << "Dana_dev1"
                                     << ""
                                     << "" << true;
        // The viewer's tag is Dana_dev1 throughout. Its part after the underscore, dev1, is enough
        // to match, with or without a user name in front.
        QTest::newRow("a bare device id of the same device") << "dev1"
                                                             << ""
                                                             << "" << true;
        QTest::newRow("another user name on the same device") << "Sam_dev1"
                                                              << ""
                                                              << "" << true;
        QTest::newRow("another device") << "Sam_dev2"
                                        << ""
                                        << "" << false;
        QTest::newRow("the creator, on another device") << "Dana_dev9"
                                                        << "cu-1"
                                                        << "cu-1" << true;
        // Two known user ids decide before the device does: cu-2 against cu-1 refuses the edit
        // although both device ids are Dana_dev1.
        QTest::newRow("same device, another creator") << "Dana_dev1"
                                                      << "cu-2"
                                                      << "cu-1" << false;
        // A dash stands for no device id at all. That gives no right to edit here, whereas
        // AuditOwnership::isCreatedBy takes a missing device id as a match.
        QTest::newRow("no device id") << "-"
                                      << ""
                                      << "" << false;
        QTest::newRow("an empty device id") << ""
                                            << ""
                                            << "" << false;
    }
    void ownerOfACloudAudit()
    {
        QFETCH(QString, deviceId);
        QFETCH(QString, creatorUserId);
        QFETCH(QString, companyUserId);
        Project project = audit(false, false);
        project.deviceId = deviceId == QLatin1String("-") ? std::nullopt : std::optional<QString>(deviceId);
        // audit() has already filled this in with cu-1, so an empty cell has to clear it to give
        // an audit without a creator id.
        project.creatorUserId
            = creatorUserId.isEmpty() ? std::nullopt : std::optional<QString>(creatorUserId);
        const std::optional<QString> user
            = companyUserId.isEmpty() ? std::nullopt : std::optional<QString>(companyUserId);
        QTEST(projectCanEdit(project, QStringLiteral("Dana_dev1"), user), "canEdit");
    }

    void withoutAProject()
    {
        ProjectDetailState state;
        state.isCloud = true;
        state.deviceTag = QStringLiteral("Sam_dev2");
        QVERIFY(!state.isOwner());
        // Without a project editing is not refused, though nobody owns it and isCloud is set.
        QVERIFY(state.canEditProject());
        QVERIFY(!state.isReadOnly());
        QVERIFY(!state.changedAfterCompletion());
    }

    void changedAfterCompletion_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("minutesAfterCompletion");
        QTest::addColumn<bool>("changed");
        // Equal times do not count as a change; updatedAt has to be later than completedAt.
        QTest::newRow("completed, untouched") << int(AuditStatus::completed) << 0 << false;
        QTest::newRow("completed, saved later") << int(AuditStatus::completed) << 5 << true;
        // The times are the same as in the row above, 10:00 and 10:05, so the status alone makes
        // the answer false.
        QTest::newRow("in progress") << int(AuditStatus::inProgress) << 5 << false;
    }
    void changedAfterCompletion()
    {
        QFETCH(int, status);
        QFETCH(int, minutesAfterCompletion);
        ProjectDetailState state;
        Project p = audit(false, false);
        p.status = static_cast<AuditStatus>(status);
        p.completedAt = QDateTime(QDate(2026, 12, 1), QTime(10, 0));
        p.updatedAt = p.completedAt->addSecs(60 * minutesAfterCompletion);
        state.project = p;
        QTEST(state.changedAfterCompletion(), "changed");
    }

    void copyNeverClearsTheProject()
    {
        ProjectDetailState state;
        state.project = audit(false, false);
        state.isLoading = false;
        // Only areas is named, so the argument carries no project. copyWith takes that as keep,
        // not as clear, and isLoading stays false in the same way.
        const ProjectDetailState next
            = state.copyWith({.areas = QList<Area>{Area{.name = QStringLiteral("Lobby")}}});
        QVERIFY(next.project);
        QCOMPARE(next.areas.size(), 1);
        QVERIFY(!next.isLoading);
        QCOMPARE(state.copyWith({}).project->name, QStringLiteral("Plaza"));
    }
};

QTEST_GUILESS_MAIN(TestProjectDetailState)
#include "tst_projectdetailstate.moc"
