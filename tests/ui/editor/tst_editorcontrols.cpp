#include <QAbstractItemView>
#include <QDir>
#include <QSignalSpy>
#include <QTest>

#include "model/Fixture.h"
#include "model/Pole.h"
#include "ui/editor/FormComboBox.h"
#include "ui/editor/LampTechnologyDropdown.h"
#include "ui/editor/MultiSelectChipGroup.h"
#include "ui/editor/SelectableChip.h"
#include "ui/theme/AppColors.h"
#include "ui/theme/AppFonts.h"
#include "ui/theme/AppTheme.h"

namespace {

using Options = QList<PoleMountingOption>;

// How many pixels of the picture are close to the colour.
int pixelsNear(const QImage& image, QRgb color)
{
    const QColor want(color);
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - want.red()) < 12 && std::abs(c.green() - want.green()) < 12
                && std::abs(c.blue() - want.blue()) < 12) {
                ++n;
            }
        }
    }
    return n;
}

} // namespace

class TestEditorControls : public QObject
{
    Q_OBJECT

    std::unique_ptr<QWidget> m_window;

    MultiSelectChipGroup* mountingGroup(const Options& selected)
    {
        auto* group = new MultiSelectChipGroup(8, 8, m_window.get());
        group->setOptions(enumValues<PoleMountingOption>(), &Pole::mountingOptionLabel);
        group->setSelected(selected);
        group->setGeometry(10, 10, 460, 200);
        group->show();
        return group;
    }

private Q_SLOTS:
    void initTestCase()
    {
        AppFonts::registerFonts();
        AppTheme::apply(buildAppTheme());
    }
    void init()
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(480, 400);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    void cleanup() { m_window.reset(); }

    // The list keeps the order of choosing: a tap removes the value or appends it at the end.
    void aTapReportsTheNewChoice_data()
    {
        QTest::addColumn<Options>("selected");
        QTest::addColumn<PoleMountingOption>("tapped");
        QTest::addColumn<Options>("expected");
        const auto all = enumValues<PoleMountingOption>();
        const PoleMountingOption a = all[0], b = all[1], c = all[2];
        QTest::newRow("first of two leaves the second") << Options {a, b} << a << Options {b};
        QTest::newRow("an unchosen third goes last") << Options {b, a} << c << Options {b, a, c};
        QTest::newRow("first chosen on an empty list") << Options {} << c << Options {c};
        QTest::newRow("middle one removed") << Options {c, a, b} << a << Options {c, b};
        QTest::newRow("only the first of a duplicate") << Options {a, b, a} << a << Options {b, a};
    }
    void aTapReportsTheNewChoice()
    {
        QFETCH(Options, selected);
        QFETCH(PoleMountingOption, tapped);
        QFETCH(Options, expected);
        MultiSelectChipGroup* group = mountingGroup(selected);
        QSignalSpy spy(group, &MultiSelectChipGroup::changed);
        QTest::mouseClick(group->chip(tapped), Qt::LeftButton);
        QCOMPARE(spy.size(), 1);
        QCOMPARE(MultiSelectChipGroup::valuesAs<PoleMountingOption>(spy.at(0).at(0).value<QList<int>>()), expected);
        // The owner decides: until it answers, the chips show the old choice.
        QCOMPARE(group->chip(tapped)->isSelected(), selected.contains(tapped));
        QCOMPARE(MultiSelectChipGroup::valuesAs<PoleMountingOption>(group->selected()), selected);
    }

    void chipsShowTheChoiceInTheOrderOfTheOptions()
    {
        const auto all = enumValues<PoleMountingOption>();
        MultiSelectChipGroup* group = mountingGroup({all[2]});
        const auto chips = group->findChildren<SelectableChip*>();
        QCOMPARE(chips.size(), all.size());
        for (qsizetype i = 0; i < all.size(); ++i) {
            QCOMPARE(chips[i]->text(), Pole::mountingOptionLabel(all[i]));
            QCOMPARE(chips[i]->isSelected(), i == 2);
        }
        // Laid out left to right, wrapping: no two chips overlap.
        for (qsizetype i = 1; i < chips.size(); ++i) {
            QVERIFY(!chips[i]->geometry().intersects(chips[i - 1]->geometry()));
        }
        chips[3]->setFocus(Qt::TabFocusReason);
        QDir().mkpath(QStringLiteral(VORDA_TEST_OUTPUT_DIR));
        m_window->grab().save(QDir(QStringLiteral(VORDA_TEST_OUTPUT_DIR)).filePath(QStringLiteral("editor_chip_group.png")));
    }

    void aDisabledGroupIgnoresTapsAndKeys()
    {
        const auto all = enumValues<PoleMountingOption>();
        MultiSelectChipGroup* group = mountingGroup({all[0]});
        group->setEnabled(false);
        QSignalSpy spy(group, &MultiSelectChipGroup::changed);
        SelectableChip* chip = group->chip(all[1]);
        QVERIFY(!chip->isEnabled());
        QTest::mouseClick(chip, Qt::LeftButton);
        QTest::keyClick(chip, Qt::Key_Space);
        QTest::keyClick(chip, Qt::Key_Return);
        QCOMPARE(spy.size(), 0);
        // Options set after disabling come dimmed too.
        group->setOptions(all, &Pole::mountingOptionLabel);
        QVERIFY(!group->chip(all[0])->isEnabled());
    }

    void aFocusedChipTapsWithSpaceAndEnter()
    {
        const auto all = enumValues<PoleMountingOption>();
        MultiSelectChipGroup* group = mountingGroup({});
        QSignalSpy spy(group, &MultiSelectChipGroup::changed);
        SelectableChip* chip = group->chip(all[0]);
        chip->setFocus(Qt::TabFocusReason);
        QTest::keyClick(chip, Qt::Key_Space);
        QTest::keyClick(chip, Qt::Key_Enter);
        QCOMPARE(spy.size(), 2);
    }

    // Gold border and label when chosen, grey when not, and the hint grey whatever the choice when disabled.
    void theChipLookFollowsChoiceAndEnabled_data()
    {
        QTest::addColumn<bool>("selected");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("gold");
        QTest::addColumn<bool>("grey");
        QTest::newRow("chosen") << true << true << true << false;
        QTest::newRow("unchosen") << false << true << false << true;
        QTest::newRow("disabled chosen") << true << false << true << false; // the border stays gold
        QTest::newRow("disabled unchosen") << false << false << false << false;
    }
    void theChipLookFollowsChoiceAndEnabled()
    {
        QFETCH(bool, selected);
        QFETCH(bool, enabled);
        QFETCH(bool, gold);
        QFETCH(bool, grey);
        auto* chip = new SelectableChip(QStringLiteral("Wall Mount"), !selected, m_window.get());
        chip->setEnabled(enabled);
        chip->move(20, 20);
        chip->resize(chip->sizeHint());
        chip->show();
        chip->setSelected(selected);
        QTRY_COMPARE(chip->selectionProgress(), selected ? 1.0 : 0.0);
        const QImage image = chip->grab().toImage();
        QDir().mkpath(QStringLiteral(VORDA_TEST_OUTPUT_DIR));
        image.save(QDir(QStringLiteral(VORDA_TEST_OUTPUT_DIR))
                       .filePath(QStringLiteral("editor_chip_%1.png").arg(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_'))));
        QCOMPARE(pixelsNear(image, AppColors::gold) > 20, gold);
        QCOMPARE(pixelsNear(image, AppColors::textSecondary) > 20, grey);
        // Dimmed: the hint grey outweighs the light grey (antialiased edges give a little of each).
        QCOMPARE(pixelsNear(image, AppColors::textHint) > 20 + pixelsNear(image, AppColors::textSecondary), !enabled);
        QCOMPARE(chip->sizeHint().height(), 10 + std::max(16, QFontMetrics(AppFonts::sansFont(14)).height()) + 10);
    }

    void aLampTechnologyTapReportsItsValue()
    {
        const QList<LampTechnology> options {LampTechnology::led, LampTechnology::hps, LampTechnology::metalHalide};
        auto* dropdown = new LampTechnologyDropdown(options, LampTechnology::hps, m_window.get());
        dropdown->setGeometry(10, 10, 460, 100);
        dropdown->show();
        QSignalSpy spy(dropdown, &LampTechnologyDropdown::changed);
        QTest::mouseClick(dropdown->chip(LampTechnology::hps), Qt::LeftButton);
        QTest::mouseClick(dropdown->chip(LampTechnology::metalHalide), Qt::LeftButton);
        QCOMPARE(spy.size(), 2);
        // The chosen one again: reported all the same.
        QCOMPARE(spy.at(0).at(0).value<LampTechnology>(), LampTechnology::hps);
        QCOMPARE(spy.at(1).at(0).value<LampTechnology>(), LampTechnology::metalHalide);
        QCOMPARE(dropdown->chip(LampTechnology::metalHalide)->text(), QStringLiteral("Metal Halide"));
        QVERIFY(dropdown->chip(LampTechnology::hps)->isSelected());
    }

    void aLampTechnologyNotOfferedHasNoChip()
    {
        const QList<LampTechnology> options {LampTechnology::led, LampTechnology::cfl};
        auto* dropdown = new LampTechnologyDropdown(options, LampTechnology::hid, m_window.get());
        QCOMPARE(dropdown->findChildren<SelectableChip*>().size(), 2);
        QCOMPARE(dropdown->chip(LampTechnology::hid), nullptr);
        for (SelectableChip* chip : dropdown->findChildren<SelectableChip*>()) {
            QVERIFY(!chip->isSelected());
        }
        dropdown->setValue(LampTechnology::cfl);
        QVERIFY(dropdown->chip(LampTechnology::cfl)->isSelected());
        QVERIFY(!dropdown->chip(LampTechnology::led)->isSelected());
    }

    // A choice styled and shown makes its popup list only when it is first opened (made at polish, the
    // lists of a form's choices cost a tenth of its open), and the list then has the choice's font, the
    // fields' font of the theme.
    void aChoiceMakesItsListWhenFirstOpened()
    {
        auto* combo = new FormComboBox(m_window.get());
        combo->addItems({QStringLiteral("Aluminum"), QStringLiteral("Steel")});
        combo->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        const auto popups = [combo] {
            qsizetype n = 0;
            for (QWidget* child : combo->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                n += child->isWindow() ? 1 : 0;
            }
            return n;
        };
        QCOMPARE(popups(), 0);
        QCOMPARE(combo->font().pixelSize(), 16);
        QCOMPARE(combo->font().family(), AppFonts::sans);
        combo->showPopup();
        QCOMPARE(popups(), 1);
        QVERIFY(combo->view()->isVisible());
        QCOMPARE(combo->view()->font().pixelSize(), 16);
        QCOMPARE(combo->view()->font().family(), AppFonts::sans);
        combo->hidePopup();
    }

    // A long list opens at most 300 px high, the chosen entry marked in gold and semi-bold, and the mark
    // follows the choice.
    void anOpenListIsBoundedAndMarksTheChoice()
    {
        auto* combo = new FormComboBox(m_window.get());
        for (int i = 0; i < 21; ++i)
            combo->addItem(QStringLiteral("Fixture type %1").arg(i));
        combo->setCurrentIndex(3);
        combo->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        combo->showPopup();
        QVERIFY(combo->view()->isVisible());
        QVERIFY2(combo->view()->window()->height() <= FormComboBox::kMaxPopupHeight,
            qPrintable(QString::number(combo->view()->window()->height())));
        const QModelIndex chosen = combo->model()->index(3, 0);
        QCOMPARE(chosen.data(Qt::ForegroundRole).value<QColor>(), QColor(AppColors::gold));
        QVERIFY(!combo->model()->index(2, 0).data(Qt::ForegroundRole).isValid());
        combo->hidePopup();
        combo->setCurrentIndex(5);
        combo->showPopup();
        QVERIFY(!chosen.data(Qt::ForegroundRole).isValid());
        QCOMPARE(combo->model()->index(5, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(AppColors::gold));
        combo->hidePopup();
    }
};

QTEST_MAIN(TestEditorControls)
#include "tst_editorcontrols.moc"
