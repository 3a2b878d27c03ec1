/*
 * Builds the same header row or button twice, once from widgets in boxes and once from items its
 * box paints, and requires equal sizes and equal pixels. Both header builders start from
 * headerRow, so their margins, tile and spacing cannot differ, and only the texts and the chip are
 * under test. Fonts and theme are set once before the tests, since text sizes depend on them, and
 * drawnAt sizes and shows a box before grabbing it. The last test compares no pixels: it checks
 * the name, description and Tab order that a MyAuditCard offers.
 */
#include <QDir>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QtTest>

#include "screens/home/CardItems.h"
#include "screens/home/MyAuditCard.h"
#include "ui/theme/AppColors.h"
#include "ui/theme/AppFonts.h"
#include "ui/theme/AppIcons.h"
#include "ui/theme/AppTheme.h"
#include "ui/widgets/BoxButton.h"
#include "ui/widgets/PlainLabel.h"

// The macro specialises a Qt template, so it has to stand outside the anonymous namespace below.
// The style column and its QFETCH carry the struct through the meta-type system.
Q_DECLARE_METATYPE(BoxButtonStyle)

namespace {

// Used for the chip's text and, at 0.12 alpha, for its fill. Both builders read it from here, so
// the chips cannot differ by a mistyped colour.
const QColor kChipColour(0x61, 0x61, 0x61);

// A card's header row: a 52 px tile, then a column for the name and details.
QHBoxLayout* headerRow(TintedBox* box, QVBoxLayout* texts)
{
    // Constructing the layout with the box installs it there. At width 200 the margins, tile and
    // first gap take 14 + 14 + 52 + 12 = 92 px, which leaves 108 px for the texts, the chip and
    // the gap between them.
    auto* header = new QHBoxLayout(box);
    header->setContentsMargins(14, 14, 14, 14);
    header->setSpacing(12);
    auto* tile = new QWidget(box);
    tile->setFixedSize(52, 52);
    header->addWidget(tile, 0, Qt::AlignTop);
    texts->setSpacing(3);
    // Stretch 1 gives the texts the width the tile and chip leave over. addLayout also takes
    // ownership of the column, which its callers create without a parent.
    header->addLayout(texts, 1);
    return header;
}

// The header row as labels in boxes: the name and details, and the status chip.
TintedBox* headerOfLabels(const QString& name, const QString& details)
{
    // Made without a parent, so the box is a window of its own and the caller has to delete it.
    auto* box = new TintedBox(AppColors::surface, AppColors::border, 10, nullptr);
    auto* texts = new QVBoxLayout;
    QHBoxLayout* header = headerRow(box, texts);
    texts->addWidget(makePlainLabel(name, AppFonts::sansFont(16, 600), AppColors::textPrimary, box, 2));
    texts->addWidget(makePlainLabel(details, AppFonts::sansFont(12), AppColors::textSecondary, box, 2));
    auto* chip = new TintedBox(AppColors::withAlpha(kChipColour, 0.12), Qt::transparent, 4, box);
    auto* chipRow = new QHBoxLayout(chip);
    chipRow->setContentsMargins(8, 3, 8, 3);
    chipRow->addWidget(
        makePlainLabel(QStringLiteral("Draft"), AppFonts::sansFont(11, 600), kChipColour, chip));
    // A fixed policy holds the chip at its size hint; otherwise the row could stretch it beyond
    // its text and margins.
    chip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    header->addWidget(chip, 0, Qt::AlignTop);
    return box;
}

// The same row drawn by its box.
PaintedBox* paintedHeader(const QString& name, const QString& details)
{
    auto* box = new PaintedBox(AppColors::surface, AppColors::border, 10, nullptr);
    auto* texts = new QVBoxLayout;
    QHBoxLayout* header = headerRow(box, texts);
    // Text, font, colour and the closing 2 repeat the arguments of the labels in headerOfLabels. A
    // change to one builder needs the same change in the other.
    addCardItem(texts, new CardText(name, AppFonts::sansFont(16, 600), AppColors::textPrimary, 2));
    addCardItem(texts, new CardText(details, AppFonts::sansFont(12), AppColors::textSecondary, 2));
    addCardItem(header,
        new CardChip(QStringLiteral("Draft"), AppFonts::sansFont(11, 600), kChipColour,
            AppColors::withAlpha(kChipColour, 0.12), 4, QMargins(8, 3, 8, 3)),
        0, Qt::AlignTop);
    return box;
}

// Laid out at a width as a list lays out a card, at the height it asks for there.
QImage drawnAt(QWidget* box, int width)
{
    // The height is asked for at this very width because wrapped texts make it depend on the
    // width.
    box->resize(width, box->heightForWidth(width));
    box->show();
    QCoreApplication::processEvents();
    return box->grab().toImage();
}

void saveForPeople(const QImage& image, const QString& name)
{
    // QImage::save does not create directories, so the path is made first; mkpath also succeeds
    // when it already exists.
    QDir().mkpath(VORDA_TEST_OUTPUT_DIR);
    image.save(QString(VORDA_TEST_OUTPUT_DIR) + "/" + name + ".png");
}

} // namespace

// The texts, chips and buttons an audit card draws itself are laid out and drawn as the labels in boxes
// they stand for: the same heights, the same lines cut in the same places, the same pixels.
class TestCardItems : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        AppFonts::registerFonts();
        AppTheme::apply(buildAppTheme());
    }

    void headerDrawsAsItsLabels_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("details");
        QTest::addColumn<int>("width");
        QTest::newRow("short, wide card") << "Depot 12"
                                          << "Retail · 105 Harbor Blvd · Acme Ports" << 600;
        QTest::newRow("name on two lines") << "Riverside Plaza Garage and the North Parking Structure"
                                           << "Parking Lot" << 420;
        QTest::newRow("name cut on its second line")
            << "Riverside Plaza Garage, North Parking Structure, Levels One to Six and the Roof Deck"
            << "Parking Lot · 1200 Riverside Avenue Northwest · Riverside Municipal Parking Authority" << 380;
        QTest::newRow("line feeds in the texts") << "Depot\nNorth\nYard"
                                                 << "Acme\nWest\r\nSouth" << 500;
        // The details item is added even for an empty text, so this row compares the room an empty
        // line takes in both forms.
        QTest::newRow("no details") << "Depot 12"
                                    << "" << 500;
        QTest::newRow("a word wider than the card") << "Supercalifragilisticexpialidociousdepotnorthyard"
                                                    << "Retail" << 260;
        QTest::newRow("markup shown as typed") << "Harbor <b>Yard</b> &amp; Pier"
                                               << "<i>Acme</i>" << 500;
        QTest::newRow("right to left") << QString::fromUtf8("מחסן צפון") << "Retail" << 500;
        QTest::newRow("narrow card") << "Oak Street Elementary"
                                     << "Educational · 101 Harbor Blvd" << 200;
    }
    void headerDrawsAsItsLabels()
    {
        QFETCH(QString, name);
        QFETCH(QString, details);
        QFETCH(int, width);
        std::unique_ptr<QWidget> labels(headerOfLabels(name, details));
        std::unique_ptr<QWidget> painted(paintedHeader(name, details));
        // Sizes come before pixels: a wrong height then fails with both numbers instead of as an
        // unexplained image difference.
        QCOMPARE(painted->heightForWidth(width), labels->heightForWidth(width));
        QCOMPARE(painted->minimumSizeHint(), labels->minimumSizeHint());
        const QImage expected = drawnAt(labels.get(), width);
        const QImage drawn = drawnAt(painted.get(), width);
        // The images are written before the QVERIFY below, which leaves the function when it
        // fails. The row "narrow card" gives card_items_labels_narrow_card.png and its painted
        // counterpart.
        if (drawn != expected) {
            const QString row = QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_');
            saveForPeople(expected, "card_items_labels_" + row);
            saveForPeople(drawn, "card_items_painted_" + row);
        }
        QVERIFY(drawn == expected);
    }

    // Reached by Tab, a card rings its edge under its texts, as the labels were drawn over the ring.
    void focusRingDrawsAsBefore()
    {
        const QString name = QStringLiteral("Depot 12");
        const QString details = QStringLiteral("Retail · 105 Harbor Blvd · Acme Ports");
        std::unique_ptr<TintedBox> labels(headerOfLabels(name, details));
        std::unique_ptr<TintedBox> painted(paintedHeader(name, details));
        // Filled in loop order: index 0 is the box of labels, index 1 the painted one.
        QList<QImage> images;
        for (TintedBox* box : {labels.get(), painted.get()}) {
            box->setTappable(true);
            const QImage unfocused = drawnAt(box, 500);
            box->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(box));
            // The window gave it the focus as it opened; the ring is for focus that came by Tab.
            box->clearFocus();
            // Setting the focus on a widget that already has it sends no new focus event, so
            // without the clearFocus above the Tab reason would not reach the box.
            box->setFocus(Qt::TabFocusReason);
            QTRY_VERIFY(box->hasFocus());
            images << box->grab().toImage();
            // Proves that a ring was drawn at all. Two boxes that both drew none would still pass
            // the comparison after the loop.
            QVERIFY(images.last() != unfocused);
        }
        saveForPeople(images.at(1), QStringLiteral("card_items_focused"));
        QVERIFY(images.at(1) == images.at(0));
    }

    void buttonDrawsAsTheBoxButton_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<uint>("icon");
        QTest::addColumn<BoxButtonStyle>("style");
        QTest::newRow("grey with an icon") << "Edit" << uint(AppIcons::edit)
                                           << BoxButtonStyle{AppColors::card, Qt::transparent,
                                                  AppColors::textSecondary, 20, 13, 500, 16, 10};
        QTest::newRow("solid, no icon")
            << "Start Collaboration" << uint(AppIcons::none)
            << BoxButtonStyle{AppColors::gold, AppColors::gold, QColor(0xFF, 0xFF, 0xFF), 6, 12, 600, 12, 7};
    }
    void buttonDrawsAsTheBoxButton()
    {
        QFETCH(QString, label);
        QFETCH(uint, icon);
        QFETCH(BoxButtonStyle, style);
        std::unique_ptr<QWidget> boxButton(makeBoxButton(label, icon, style, nullptr));
        std::unique_ptr<QWidget> painted(makeCardButton(label, icon, style, nullptr));
        QCOMPARE(painted->sizeHint(), boxButton->sizeHint());
        QCOMPARE(painted->accessibleName(), label);
        QVERIFY(painted->focusPolicy() & Qt::TabFocus);
        // Each is sized to its own hint. The hints were found equal above, so the two grabs have
        // the same size, without which the images could not be equal.
        boxButton->resize(boxButton->sizeHint());
        painted->resize(painted->sizeHint());
        boxButton->show();
        painted->show();
        QCoreApplication::processEvents();
        QVERIFY(painted->grab().toImage() == boxButton->grab().toImage());
    }

    // What the card no longer has as labels, a person still reads, and a screen reader still hears.
    void cardNamesWhatItDraws()
    {
        Project project;
        project.name = QStringLiteral("Depot 12");
        project.address = QStringLiteral("105 Harbor Blvd");
        project.status = AuditStatus::inProgress;
        project.allowTeamEditing = true;
        MyAuditCard card({project, {QStringLiteral("Carla Diaz")}, true, false, true}, nullptr);
        QCOMPARE(card.accessibleName(), project.name);
        const QString description = card.accessibleDescription();
        for (const QString& expected : {QStringLiteral("105 Harbor Blvd"), QStringLiteral("In Progress"),
                 QStringLiteral("Viewing: Carla Diaz"), QStringLiteral("Team editing enabled")}) {
            QVERIFY2(description.contains(expected), qPrintable(description));
        }
        // mid gives an empty list when there are no texts, so that case fails the comparison
        // instead of reading out of range.
        QCOMPARE(card.shownTexts().mid(0, 1), QStringList{project.name});
        // Tab goes from the card to its buttons in the order they are drawn.
        QStringList chain;
        // The focus chain is a ring, so the walk ends on coming back to the card. The card has no
        // parent, which keeps other windows' widgets out of it.
        for (QWidget* at = card.nextInFocusChain(); at != &card; at = at->nextInFocusChain()) {
            if (at->focusPolicy() & Qt::TabFocus) {
                chain << at->objectName();
            }
        }
        QCOMPARE(chain, (QStringList{"audit_edit", "audit_delete", "audit_start_collaboration"}));
    }
};

// Widgets need a QApplication, which this main creates before running the tests. The moc output is
// included below because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestCardItems)
#include "tst_carditems.moc"
