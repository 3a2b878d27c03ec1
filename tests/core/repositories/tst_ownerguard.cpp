/*
 * Tests two rules on who owns a project: one refuses a record that lacks an owner, the other
 * merges an edit with the stored owner. Both work on records in memory, so no database or event
 * loop is involved. Each rule has a data function whose rows feed the test of the same name.
 */
#include <QTest>

#include <stdexcept>

#include "core/repositories/OwnerGuard.h"
#include "model/Project.h"

namespace {

using Owner = std::optional<QString>;

// The fixed id p1 reappears in the error text that requireOwner checks.
Project withOwner(Owner deviceId, Owner creatorName, Owner creatorUserId)
{
    Project p;
    p.id = QStringLiteral("p1");
    p.name = QStringLiteral("Mall");
    p.deviceId = deviceId;
    p.creatorName = creatorName;
    p.creatorUserId = creatorUserId;
    return p;
}

} // namespace

// The local owner rules: no audit stored without an owner, and an edit never changes the stored owner.
class TestOwnerGuard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void requireOwner_data()
    {
        QTest::addColumn<Owner>("deviceId");
        QTest::addColumn<Owner>("creatorName");
        QTest::addColumn<bool>("accepted");
        // Only the device and the name are required. A name made of spaces counts as missing, just
        // like an empty device.
        QTest::newRow("both set, no user id") << Owner("Ann_d1") << Owner("Ann") << true;
        QTest::newRow("name of spaces") << Owner("Ann_d1") << Owner("   ") << false;
        QTest::newRow("no device") << Owner() << Owner("Ann") << false;
        QTest::newRow("empty device") << Owner("") << Owner("Ann") << false;
    }

    void requireOwner()
    {
        QFETCH(Owner, deviceId);
        QFETCH(Owner, creatorName);
        QFETCH(bool, accepted);
        // QString() gives an Owner that holds a null string, not an empty optional.
        const Project p = withOwner(deviceId, creatorName, QString());
        if (accepted) {
            // Compares addresses: the guard hands back the very record it was given, not a copy.
            QCOMPARE(&OwnerGuard::requireOwner(p), &p);
            return;
        }
        try {
            OwnerGuard::requireOwner(p);
            // Reached only if nothing was thrown.
            QFAIL("owner-less audit accepted");
        } catch (const std::logic_error& error) {
            QCOMPARE(QString::fromUtf8(error.what()),
                QStringLiteral("[OwnerGuard] Refusing owner-less project insert for p1"));
        }
    }

    void mergeOwnerFields_data()
    {
        QTest::addColumn<Owner>("storedDevice");
        QTest::addColumn<Owner>("storedUser");
        QTest::addColumn<QString>("device");
        QTest::addColumn<Owner>("user");
        // The incoming edit always carries B and V, so A and U can only come from the stored
        // record.
        QTest::newRow("stored wins") << Owner("A") << Owner("U") << "A" << Owner("U");
        // Fields are judged one by one: the blank device and the missing user id are filled from
        // the edit, while the stored name still wins over the incoming one.
        QTest::newRow("blank stored gives way") << Owner(" ") << Owner() << "B" << Owner("V");
    }

    void mergeOwnerFields()
    {
        QFETCH(Owner, storedDevice);
        QFETCH(Owner, storedUser);
        QFETCH(QString, device);
        QFETCH(Owner, user);
        Project incoming = withOwner(QStringLiteral("B"), QStringLiteral("Bob"), QStringLiteral("V"));
        incoming.name = QStringLiteral("Edited");
        const Project merged = OwnerGuard::mergeOwnerFields(
            incoming, withOwner(storedDevice, QStringLiteral("Ann"), storedUser));
        QCOMPARE(merged.deviceId, device);
        QCOMPARE(merged.creatorUserId, user);
        QCOMPARE(merged.creatorName, QStringLiteral("Ann"));
        QCOMPARE(merged.name, QStringLiteral("Edited"));
        // Without a stored record there is no owner to keep, and the edit comes back unchanged.
        QVERIFY(OwnerGuard::mergeOwnerFields(incoming, std::nullopt) == incoming);
    }
};

QTEST_GUILESS_MAIN(TestOwnerGuard)
#include "tst_ownerguard.moc"
