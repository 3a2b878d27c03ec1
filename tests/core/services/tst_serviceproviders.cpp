/*
 * Checks two free functions over lists of Collaborator: one groups people by the project they have
 * open, the other counts who is online apart from a given device. Neither test keeps state, so the
 * lists built by the small factory are the whole input.
 */
#include <QTest>

#include "core/services/CoreProviders.h"
#include "core/services/ServiceProviders.h"

namespace {

Collaborator online(const QString& name, std::optional<QString> device, std::optional<QString> project)
{
    return {name, std::move(device), std::move(project)};
}

} // namespace

// The data table holds its cells by metatype, so the list type is declared for addColumn and
// QFETCH.
Q_DECLARE_METATYPE(QList<Collaborator>)

class TestServiceProviders : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void collaboratorsAreGroupedByTheAuditTheyView()
    {
        // Sam has no project and lands in no group: four people give two keys, p1 with Dana and
        // Kim in input order, p2 with Lee.
        const auto byAudit = collaboratorsByAudit({online("Dana", "d1", "p1"),
            online("Sam", "d2", std::nullopt), online("Lee", "d3", "p2"), online("Kim", "d4", "p1")});
        QCOMPARE(byAudit.size(), 2);
        QCOMPARE(byAudit.value("p1"),
            QList<Collaborator>({online("Dana", "d1", "p1"), online("Kim", "d4", "p1")}));
        QCOMPARE(byAudit.value("p2").size(), 1);
    }

    void otherUsersOnline_data()
    {
        QTest::addColumn<QList<Collaborator>>("collaborators");
        QTest::addColumn<int>("others");
        QTest::newRow("nobody") << QList<Collaborator>() << 0;
        QTest::newRow("only this device") << QList<Collaborator>({online("Me", "dev-1", std::nullopt)}) << 0;
        QTest::newRow("two others") << QList<Collaborator>(
            {online("Me", "dev-1", "p"), online("Dana", "dev-2", "p"), online("Sam", "dev-3", {})})
                                    << 2;
        // A missing device id cannot equal dev-1, so this one counts as somebody else.
        QTest::newRow("without a device id") << QList<Collaborator>({online("Ghost", std::nullopt, {})}) << 1;
    }
    void otherUsersOnline()
    {
        QFETCH(QList<Collaborator>, collaborators);
        QFETCH(int, others);
        QCOMPARE(otherUsersOnlineCount(collaborators, QStringLiteral("dev-1")), others);
    }
};

QTEST_GUILESS_MAIN(TestServiceProviders)
#include "tst_serviceproviders.moc"
