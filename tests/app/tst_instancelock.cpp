/*
 * Checks who gets the lock on a data folder, with several InstanceLock objects in one process
 * standing in for several running instances. Two files carry the state: vorda.lock names the
 * holder, and vorda.lock.alive is the mark that the holder keeps renewing. The takeover test
 * writes both by hand with chosen ages and sees whether the lock is refused or taken. Expected
 * warnings are announced just before the tryLock() that logs them, and a warning that never comes
 * fails the test.
 */
#include <QDateTime>
#include <QDir>
#include <QFile>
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
        // Kept on the heap so that reset() below can end the first instance in the middle of the
        // test. Its folder does not exist yet, and tryLock() has to cope with that.
        auto first = std::make_unique<InstanceLock>(folder);
        QCOMPARE(first->tryLock(), InstanceLock::Outcome::held);
        // Asking again while holding the lock must not make the instance collide with itself.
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
        // The same object that was refused tries again: a refusal is not final, and the lock is
        // free once its holder is destroyed.
        QCOMPARE(second.tryLock(), InstanceLock::Outcome::held);
    }

    // A lock that VORDA made on another computer (a data folder on a roaming profile or a share):
    // whether its process still runs cannot be seen from here, only whether it is still renewed.
    void aLockFromAnotherComputerIsTakenOverOnceNoLongerRenewed_data()
    {
        QTest::addColumn<QString>("mark"); // the renewal file's text; "none" when there is none
        QTest::addColumn<int>("markAgeMinutes");
        QTest::addColumn<int>("lockAgeMinutes");
        QTest::addColumn<bool>("takenOver");
        // The same UTC text form that theHolderRenewsItsLockWhileItRuns() reads back from a real
        // mark.
        const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
        const QString hourAgo = QDateTime::currentDateTimeUtc().addSecs(-3600).toString(Qt::ISODateWithMs);
        // The lock file is ten hours old in this row, yet a fresh mark outweighs its age.
        QTest::newRow("renewed a minute ago") << now << 1 << 600 << false;
        QTest::newRow("not renewed for an hour") << hourAgo << 60 << 600 << true;
        // Without a mark the age of the lock file decides: one minute is respected, sixty minutes
        // are not.
        QTest::newRow("not renewed yet, lock just made") << "none" << 0 << 1 << false;
        QTest::newRow("never renewed, lock an hour old") << "none" << 0 << 60 << true;
        // When the text is no date, the mark file's modification time decides instead. The escape
        // ends before the g, which is not a hex digit.
        QTest::newRow("unreadable mark, written just now") << "\x01garbage" << 0 << 600 << false;
        QTest::newRow("unreadable mark, an hour old") << "\x01garbage" << 60 << 600 << true;
    }
    void aLockFromAnotherComputerIsTakenOverOnceNoLongerRenewed()
    {
        QFETCH(QString, mark);
        QFETCH(int, markAgeMinutes);
        QFETCH(int, lockAgeMinutes);
        QFETCH(bool, takenOver);
        QTemporaryDir dir;
        // Writes a file and sets its modification time back: an age of 600 minutes becomes 36000
        // seconds before now.
        auto writeAged = [&](const QString& name, const QByteArray& text, int ageMinutes) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(text);
            // Written out first: a write left for the close would make the file new again.
            QVERIFY(file.flush());
            QVERIFY(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-60 * ageMinutes),
                QFileDevice::FileModificationTime));
        };
        // The lock file as QLockFile writes it: process id, application, computer.
        writeAged(QStringLiteral("vorda.lock"), "4242\nVORDA\nsurvey-laptop-7\n", lockAgeMinutes);
        // For "none" the mark file is not created at all, which is a different case from an empty
        // or unreadable one.
        if (mark != QStringLiteral("none"))
            writeAged(QStringLiteral("vorda.lock.alive"), mark.toUtf8(), markAgeMinutes);

        InstanceLock lock(dir.path());
        // One warning is expected in either case, and its text shows that process id and computer
        // were read from the lock file.
        QTest::ignoreMessage(QtWarningMsg,
            QRegularExpression(takenOver
                    ? QStringLiteral(
                        "^\\[InstanceLock\\] Lock of process 4242 on survey-laptop-7 not renewed")
                    : QStringLiteral("^\\[InstanceLock\\] Data folder in use by process 4242")));
        QCOMPARE(
            lock.tryLock(), takenOver ? InstanceLock::Outcome::held : InstanceLock::Outcome::otherInstance);
        // A refusal names the other computer, and the test ends there; what follows applies to a
        // lock that was taken over.
        if (!takenOver) {
            QVERIFY(lock.otherInstanceMessage().startsWith(
                QStringLiteral("VORDA is open on the computer survey-laptop-7.")));
            return;
        }
        // The lock is now this process's, and its renewal mark is fresh.
        InstanceLock second(dir.path());
        QTest::ignoreMessage(
            QtWarningMsg, QRegularExpression(QStringLiteral("^\\[InstanceLock\\] Data folder in use")));
        QCOMPARE(second.tryLock(), InstanceLock::Outcome::otherInstance);
        // The wording now speaks of this computer, so the takeover must have replaced the old
        // holder's entry.
        QVERIFY(second.otherInstanceMessage().startsWith(
            QStringLiteral("VORDA is already open on this computer")));
    }

    void theHolderRenewsItsLockWhileItRuns()
    {
        QTemporaryDir dir;
        const QString markPath = dir.filePath(QStringLiteral("vorda.lock.alive"));
        // Gives an invalid time when the file is missing or its text is no date.
        auto mark = [&] {
            QFile file(markPath);
            return file.open(QIODevice::ReadOnly)
                ? QDateTime::fromString(QString::fromUtf8(file.readAll()), Qt::ISODateWithMs)
                : QDateTime();
        };
        {
            // Renewal every 20 ms keeps the wait short. The enclosing block ends the lock's life
            // before the last check, which expects the mark to be gone.
            InstanceLock lock(dir.path(), {std::chrono::milliseconds(20), std::chrono::minutes(10)});
            QCOMPARE(lock.tryLock(), InstanceLock::Outcome::held);
            // Read straight after tryLock(), so the first mark must be there as soon as the lock
            // is held, not just after the first renewal.
            const QDateTime first = mark();
            QVERIFY(first.isValid());
            QTRY_VERIFY(mark() > first);
        }
        QVERIFY(!QFile::exists(markPath));
    }

    void folderThatCannotHoldALockIsNotAnotherInstance()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("plain-file"));
        // The temporary QFile closes at the end of the statement and leaves an empty file, under
        // which no folder or lock file can be made.
        QFile(file).open(QIODevice::WriteOnly);
        QTest::ignoreMessage(
            QtWarningMsg, QRegularExpression(QStringLiteral("^\\[InstanceLock\\] No lock file")));
        InstanceLock lock(file);
        // Kept apart from otherInstance, since nobody else holds the folder.
        QCOMPARE(lock.tryLock(), InstanceLock::Outcome::unavailable);
    }
};

QTEST_GUILESS_MAIN(TestInstanceLock)
#include "tst_instancelock.moc"
