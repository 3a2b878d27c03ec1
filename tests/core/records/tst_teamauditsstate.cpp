/*
 * Runs AuditOwnership::isCreatedBy through a table of device and user ids, then takes
 * TeamAuditsState through loads, taps and live lists. A state is not changed in place by these
 * calls: loaded makes the first one, and withGroupToggled, withLiveAudits and copyWith return the
 * next, which the tests chain or assign back. Folding is tracked by creator name, so the expected
 * sets hold names and not audit ids. sameAudits stands apart and compares two lists without a
 * state.
 */
#include <QtTest>

#include "core/records/AuditOwnership.h"
#include "core/records/TeamAuditsState.h"
#include "model/Project.h"

namespace {
// Two calls with the same arguments give equal audits, because the time is a fixed base plus
// updatedSecs and not the current time.
CloudAudit audit(const QString& id, const QString& creator, qint64 updatedSecs = 0, bool live = false)
{
    CloudAudit a;
    a.id = id;
    a.creatorName = creator;
    a.name = QStringLiteral("Audit ") + id;
    a.updatedAt = QDateTime::fromSecsSinceEpoch(1'700'000'000 + updatedSecs, Qt::UTC);
    a.isCollaborationActive = live;
    return a;
}

using Names = QSet<QString>;
} // namespace

// Which local audits belong to this user, and how the team list keeps its folded creator groups
// across loads, live lists and taps.
class TestTeamAuditsState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void isCreatedBy_data()
    {
        using Opt = std::optional<QString>;
        QTest::addColumn<Opt>("deviceId");
        QTest::addColumn<Opt>("creatorUserId");
        QTest::addColumn<Opt>("tag");
        QTest::addColumn<Opt>("companyUserId");
        QTest::addColumn<bool>("created");
        const Opt none;
        QTest::newRow("no tag: every audit") << Opt("x_dev2") << none << none << none << true;
        QTest::newRow("no device id matches any tag") << none << none << Opt("ana_dev1") << none << true;
        // Empty is not the same as missing: the row above matches without a device id, this one
        // does not.
        QTest::newRow("empty device id never matches") << Opt("") << none << Opt("ana_dev1") << none << false;
        QTest::newRow("same device, other user name")
            << Opt("bob_dev1") << none << Opt("ana_dev1") << none << true;
        QTest::newRow("same user name, other device")
            << Opt("ana_dev2") << none << Opt("ana_dev1") << none << false;
        QTest::newRow("tag without underscore, exact id")
            << Opt("dev1") << none << Opt("dev1") << none << true;
        // A tag without a user name is matched against the end of ana_dev1, the part after its
        // underscore.
        QTest::newRow("tag without underscore, suffix")
            << Opt("ana_dev1") << none << Opt("dev1") << none << true;
        // With both user ids present the device is not what counts: u-2 against u-1 is a no even
        // on the same device.
        QTest::newRow("user id decides over device")
            << Opt("ana_dev1") << Opt("u-2") << Opt("ana_dev1") << Opt("u-1") << false;
        QTest::newRow("user id equal, other device")
            << Opt("ana_dev9") << Opt("u-1") << Opt("ana_dev1") << Opt("u-1") << true;
        QTest::newRow("empty creator user id: device decides")
            << Opt("ana_dev1") << Opt("") << Opt("ana_dev1") << Opt("u-1") << true;
        QTest::newRow("no company user id: device decides")
            << Opt("ana_dev1") << Opt("u-2") << Opt("ana_dev1") << none << true;
    }
    void isCreatedBy()
    {
        using Opt = std::optional<QString>;
        QFETCH(Opt, deviceId);
        QFETCH(Opt, creatorUserId);
        QFETCH(Opt, tag);
        QFETCH(Opt, companyUserId);
        QFETCH(bool, created);
        Project project;
        project.deviceId = deviceId;
        project.creatorUserId = creatorUserId;
        QCOMPARE(AuditOwnership::isCreatedBy(project, tag, companyUserId), created);
    }

    void loadCollapsesEveryCreator()
    {
        const auto state = TeamAuditsState::loaded({audit("1", "Ana"), audit("2", "Bob"), audit("3", "Cy")});
        QCOMPARE(state.collapsedCreators, (Names{"Ana", "Bob", "Cy"}));
        QCOMPARE(state.error, std::nullopt);

        const auto toggled = state.withGroupToggled("Bob");
        QCOMPARE(toggled.collapsedCreators, (Names{"Ana", "Cy"}));
        // A second tap undoes the first, since the name is taken out of the set and then put back.
        QCOMPARE(toggled.withGroupToggled("Bob").collapsedCreators, state.collapsedCreators);
    }

    void liveListCollapsesOnlyNewCreators()
    {
        // Loading folds all three groups and the two taps open Ana and Bob, which leaves only Cy
        // folded.
        auto state = TeamAuditsState::loaded({audit("1", "Ana"), audit("2", "Bob"), audit("3", "Cy")})
                         .withGroupToggled("Ana")
                         .withGroupToggled("Bob");
        state = state.withLiveAudits(
            {audit("1", "Ana"), audit("2", "Bob"), audit("3", "Cy"), audit("4", "Dee")});
        QCOMPARE(state.audits.size(), 4);
        // Ana and Bob were in the list before, so they stay open; Dee is new and starts folded.
        QCOMPARE(state.collapsedCreators, (Names{"Cy", "Dee"}));

        // A creator that leaves the list keeps its folded state for when it comes back.
        state = state.withLiveAudits({audit("1", "Ana")});
        QCOMPARE(state.collapsedCreators, (Names{"Cy", "Dee"}));
    }

    void liveListChangeDetection_data()
    {
        QTest::addColumn<QList<CloudAudit>>("incoming");
        QTest::addColumn<bool>("same");
        QTest::newRow("identical") << QList{audit("1", "Ana"), audit("2", "Bob")} << true;
        // Position counts: the same audits in another order are a change.
        QTest::newRow("other order") << QList{audit("2", "Bob"), audit("1", "Ana")} << false;
        QTest::newRow("newer") << QList{audit("1", "Ana", 5), audit("2", "Bob")} << false;
        QTest::newRow("session started") << QList{audit("1", "Ana"), audit("2", "Bob", 0, true)} << false;
        QTest::newRow("one more") << QList{audit("1", "Ana"), audit("2", "Bob"), audit("3", "Cy")} << false;
        // A new name with the same id, time and session flag is not seen as a change.
        QTest::newRow("renamed only") << [] {
            auto renamed = audit("1", "Ana");
            renamed.name = "Other";
            return QList{renamed, audit("2", "Bob")};
        }() << true;
    }
    void liveListChangeDetection()
    {
        QFETCH(QList<CloudAudit>, incoming);
        QFETCH(bool, same);
        const QList current{audit("1", "Ana"), audit("2", "Bob")};
        QCOMPARE(TeamAuditsState::sameAudits(current, incoming), same);
    }

    void sameInstantInOtherZoneIsSame()
    {
        auto shifted = audit("1", "Ana");
        // The clock reading moves by an hour but the instant does not, and QDateTime compares
        // instants.
        shifted.updatedAt = shifted.updatedAt.toOffsetFromUtc(3600);
        QVERIFY(TeamAuditsState::sameAudits({audit("1", "Ana")}, {shifted}));
    }

    void copiesClearTheErrorUnlessGiven()
    {
        TeamAuditsState state;
        state.error = QStringLiteral("offline");
        QCOMPARE(state.copyWith().error, std::nullopt);
        // The error is the fourth argument. Left out, as in the check before, it clears the old
        // one instead of keeping it.
        QCOMPARE(
            state.copyWith(std::nullopt, true, std::nullopt, QStringLiteral("x")).error, QStringLiteral("x"));
        // Taps and live lists drop the error too, as they give no new one.
        QCOMPARE(state.withGroupToggled("Ana").error, std::nullopt);
        QCOMPARE(state.withLiveAudits({audit("1", "Ana")}).error, std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestTeamAuditsState)
#include "tst_teamauditsstate.moc"
