#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include "app/InstanceLock.h"

// One running instance per data folder.
class TestInstanceLock : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void secondInstanceIsToldAndTheFolderFreesOnExit()
    {
        QTemporaryDir dir;
        // A fresh install has no data folder yet.
        const QString folder = dir.filePath(QStringLiteral("data/databases"));
        auto first = std::make_unique<InstanceLock>(folder);
        QCOMPARE(first->tryLock(), InstanceLock::Outcome::held);
        QCOMPARE(first->tryLock(), InstanceLock::Outcome::held);

        InstanceLock second(folder);
        QTest::ignoreMessage(
            QtWarningMsg, QRegularExpression(QStringLiteral("^\\[InstanceLock\\] Data folder in use")));
        QCOMPARE(second.tryLock(), InstanceLock::Outcome::otherInstance);
        QVERIFY(second.otherInstanceMessage().startsWith(QStringLiteral("VORDA is already open")));
        QVERIFY(second.otherInstanceMessage().contains(QDir::toNativeSeparators(folder)));

        // Another folder is another set of audits.
        InstanceLock elsewhere(dir.filePath(QStringLiteral("other")));
        QCOMPARE(elsewhere.tryLock(), InstanceLock::Outcome::held);

        first.reset();
        QCOMPARE(second.tryLock(), InstanceLock::Outcome::held);
    }

    void folderThatCannotHoldALockIsNotAnotherInstance()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("plain-file"));
        QFile(file).open(QIODevice::WriteOnly);
        QTest::ignoreMessage(
            QtWarningMsg, QRegularExpression(QStringLiteral("^\\[InstanceLock\\] No lock file")));
        InstanceLock lock(file);
        QCOMPARE(lock.tryLock(), InstanceLock::Outcome::unavailable);
    }
};

QTEST_GUILESS_MAIN(TestInstanceLock)
#include "tst_instancelock.moc"
