/*
 * Checks small text, colour and counting rules of the audit cards by calling the helper functions
 * directly, without creating a widget. Most tests are a pair: the _data slot fills a table, and Qt
 * Test then runs the slot of the same name once per row. No state is shared between them, so their
 * order does not matter.
 */
#include <QProcess>
#include <QtTest>

#include "screens/home/HomeTexts.h"
#include "screens/home/ViewerBubbles.h"
#include "ui/collaboration/LiveViewerStack.h"
#include "ui/widgets/AvatarPalette.h"

// The small pieces of the audit cards whose rules a person notices when they are wrong: letters,
// colours, how many bubbles, the counted texts and the badge widths.
class TestAuditCardParts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The rows fit this rule: split at each blank, take the first letter of the first piece, or of
    // the second if the first is empty, else "?". So " Bob" gives "", "Bob" and a B, while "  Bob"
    // gives two empty pieces and "?", whatever follows.
    void bubbleLetter_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("letter");
        QTest::newRow("first and last name") << "ana lopez"
                                             << "A";
        QTest::newRow("lower case single") << "bob"
                                           << "B";
        QTest::newRow("one leading blank") << " Bob"
                                           << "B";
        QTest::newRow("two leading blanks") << "  Bob"
                                            << "?";
        QTest::newRow("empty") << ""
                               << "?";
        QTest::newRow("only blanks") << "   "
                                     << "?";
        QTest::newRow("third piece ignored") << "  x Carl"
                                             << "?";
        // Upper-casing has to work beyond ASCII, and the literal is read as UTF-8.
        QTest::newRow("non-latin") << "élodie"
                                   << "É";
        // This character takes two UTF-16 units in a QString. Taking just the first unit would
        // leave half a character.
        QTest::newRow("outside the basic plane") << "\U0001D400lpha"
                                                 << "\U0001D400";
    }
    void bubbleLetter()
    {
        QFETCH(QString, name);
        QFETCH(QString, letter);
        QCOMPARE(AvatarPalette::bubbleLetter(name), letter);
    }

    // Simpler than bubbleLetter(): no splitting, so a leading blank is returned as it is, and only
    // an empty name gives "?".
    void initialLetter_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("letter");
        QTest::newRow("plain") << "maria"
                               << "M";
        QTest::newRow("empty") << ""
                               << "?";
        // The creator header takes the very first character, blank or not.
        QTest::newRow("leading blank") << " Zoe"
                                       << " ";
    }
    void initialLetter()
    {
        QFETCH(QString, name);
        QFETCH(QString, letter);
        QCOMPARE(AvatarPalette::initialLetter(name), letter);
    }

    void avatarColourIsPinnedPerName_data()
    {
        QTest::addColumn<QString>("name");
        // QRgb holds alpha in its top byte, so the expected values start with FF: rgba() includes
        // the opaque alpha.
        QTest::addColumn<QRgb>("colour");
        // Pinned: a change of the hash would recolour every person the auditors know by colour.
        QTest::newRow("Unknown") << "Unknown" << QRgb(0xFFD4A45A);
        QTest::newRow("Alice") << "Alice" << QRgb(0xFFE89830);
        QTest::newRow("Bob") << "Bob" << QRgb(0xFF4CAF50);
        // The same colour as "Unknown": names may share a colour, so it does not identify a
        // person.
        QTest::newRow("Carla Diaz") << "Carla Diaz" << QRgb(0xFFD4A45A);
        // An empty name still gets a colour of its own and needs no special case in the caller.
        QTest::newRow("empty") << "" << QRgb(0xFF64B5F6);
    }
    void avatarColourIsPinnedPerName()
    {
        QFETCH(QString, name);
        QFETCH(QRgb, colour);
        QCOMPARE(AvatarPalette::avatarColor(name).rgba(), colour);
    }

    void avatarColoursSpreadOverThePalette()
    {
        QSet<QRgb> seen;
        for (int i = 0; i < 50; ++i) {
            seen.insert(AvatarPalette::avatarColor(QStringLiteral("user %1").arg(i)).rgba());
        }
        // The 50 names must reach exactly five colours. Fewer means the hash leaves some unused;
        // more means the palette has grown. The pinned names above reach only four of them.
        QCOMPARE(seen.size(), 5);
    }

    // At most three bubbles are drawn and the rest is counted, so bubbles plus overflow is the
    // number of viewers: 5 gives 3 and +2.
    void viewerBubbles_data()
    {
        QTest::addColumn<int>("viewers");
        QTest::addColumn<int>("bubbles");
        QTest::addColumn<int>("overflow");
        QTest::newRow("none") << 0 << 0 << 0;
        QTest::newRow("one") << 1 << 1 << 0;
        QTest::newRow("three") << 3 << 3 << 0;
        QTest::newRow("four") << 4 << 3 << 1;
        QTest::newRow("five gives +2") << 5 << 3 << 2;
    }
    void viewerBubbles()
    {
        QFETCH(int, viewers);
        QFETCH(int, bubbles);
        QFETCH(int, overflow);
        const ViewerBubbles plan = ViewerBubbles::forViewers(viewers);
        QCOMPARE(plan.bubbles, bubbles);
        QCOMPARE(plan.overflow, overflow);
    }

    // The first avatar takes 20 and each further one adds 14, so three need 20 + 14 + 14 = 48.
    // From the fourth on the width stays at 48 and only the overflow grows: 7 viewers leave 4.
    void liveBadgeStack_data()
    {
        QTest::addColumn<int>("viewers");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("overflow");
        QTest::newRow("one") << 1 << 20 << 0;
        QTest::newRow("two") << 2 << 34 << 0;
        QTest::newRow("three") << 3 << 48 << 0;
        QTest::newRow("four") << 4 << 48 << 1;
        QTest::newRow("seven") << 7 << 48 << 4;
    }
    void liveBadgeStack()
    {
        QFETCH(int, viewers);
        QFETCH(int, width);
        QFETCH(int, overflow);
        QCOMPARE(LiveViewerStack::width(viewers), width);
        QCOMPARE(LiveViewerStack::overflow(viewers), overflow);
    }

    // The texts are produced here while the table is filled; the test slot only compares them.
    // Zero takes the plural, and only exactly 1 the singular.
    void countedTexts_data()
    {
        QTest::addColumn<QString>("actual");
        QTest::addColumn<QString>("expected");
        QTest::newRow("1 audit") << HomeTexts::auditCount(1) << "1 audit";
        QTest::newRow("0 audits") << HomeTexts::auditCount(0) << "0 audits";
        QTest::newRow("3 audits") << HomeTexts::auditCount(3) << "3 audits";
        QTest::newRow("one viewer") << HomeTexts::viewingThisAudit(1) << "1 team member viewing this audit";
        QTest::newRow("two viewers") << HomeTexts::viewingThisAudit(2) << "2 team members viewing this audit";
        QTest::newRow("one online") << HomeTexts::teamMembersOnline(1) << "1 team member online";
        QTest::newRow("four online") << HomeTexts::teamMembersOnline(4) << "4 team members online";
        QTest::newRow("one project") << HomeTexts::limitedAccessTooltip(1)
                                     << "Limited access: 1 project available";
        QTest::newRow("no project") << HomeTexts::limitedAccessTooltip(0)
                                    << "Limited access: 0 projects available";
        QTest::newRow("query kept as typed")
            << HomeTexts::noResultsFor("Main St") << "No results for \"Main St\"";
        // 49.6 tells rounding from cutting off, which would give $49; 75.4 shows that it does not
        // simply round up.
        QTest::newRow("rate rounds up") << HomeTexts::overageRate(49.6) << "$50";
        QTest::newRow("rate rounds down") << HomeTexts::overageRate(75.4) << "$75";
        QTest::newRow("default rate") << HomeTexts::overageRate(50) << "$50";
    }
    void countedTexts()
    {
        QFETCH(QString, actual);
        QFETCH(QString, expected);
        QCOMPARE(actual, expected);
    }
};

// Runs with a QCoreApplication only, so a test that creates a widget cannot be added here without
// changing to QTEST_MAIN.
QTEST_GUILESS_MAIN(TestAuditCardParts)
#include "tst_auditcardparts.moc"
