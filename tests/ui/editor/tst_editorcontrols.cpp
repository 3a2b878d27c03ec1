#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStringListModel>
#include <QTest>

#include "model/Fixture.h"
#include "model/Pole.h"
#include "ui/editor/FormComboBox.h"
#include "ui/editor/LampTechnologyDropdown.h"
#include "ui/editor/MultiSelectChipGroup.h"
#include "ui/editor/NameSuggestions.h"
#include "ui/editor/ReadOnlyForm.h"
#include "ui/editor/SelectableChip.h"
#include "ui/photos/AddPhotoTile.h"
#include "ui/theme/AppColors.h"
#include "ui/theme/AppFonts.h"
#include "ui/theme/AppTheme.h"
#include "ui/widgets/PressScaleButton.h"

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

    // A room field with two names offered, emptied so that the list of every name stands open under it.
    static QAbstractItemView* openSuggestions(
        QLineEdit* space, const std::function<void(const QString&)>& onPick)
    {
        QStringListModel* names = addNameSuggestions(space, onPick);
        names->setStringList({QStringLiteral("North"), QStringLiteral("Yard A")});
        space->setFocus(Qt::TabFocusReason);
        space->selectAll();
        QTest::keyClick(space, Qt::Key_Backspace);
        return space->completer()->popup();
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
        QTest::newRow("first of two leaves the second") << Options{a, b} << a << Options{b};
        QTest::newRow("an unchosen third goes last") << Options{b, a} << c << Options{b, a, c};
        QTest::newRow("first chosen on an empty list") << Options{} << c << Options{c};
        QTest::newRow("middle one removed") << Options{c, a, b} << a << Options{c, b};
        QTest::newRow("only the first of a duplicate") << Options{a, b, a} << a << Options{b, a};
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
        QCOMPARE(MultiSelectChipGroup::valuesAs<PoleMountingOption>(spy.at(0).at(0).value<QList<int>>()),
            expected);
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
        m_window->grab().save(
            QDir(QStringLiteral(VORDA_TEST_OUTPUT_DIR)).filePath(QStringLiteral("editor_chip_group.png")));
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
                       .filePath(QStringLiteral("editor_chip_%1.png")
                                     .arg(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_'))));
        QCOMPARE(pixelsNear(image, AppColors::gold) > 20, gold);
        QCOMPARE(pixelsNear(image, AppColors::textSecondary) > 20, grey);
        // Dimmed: the hint grey outweighs the light grey (antialiased edges give a little of each).
        QCOMPARE(pixelsNear(image, AppColors::textHint) > 20 + pixelsNear(image, AppColors::textSecondary),
            !enabled);
        QCOMPARE(
            chip->sizeHint().height(), 10 + std::max(16, QFontMetrics(AppFonts::sansFont(14)).height()) + 10);
    }

    void aLampTechnologyTapReportsItsValue()
    {
        const QList<LampTechnology> options{
            LampTechnology::led, LampTechnology::hps, LampTechnology::metalHalide};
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
        const QList<LampTechnology> options{LampTechnology::led, LampTechnology::cfl};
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

    // The open suggestion list closes on a click beside it, and the click still reaches the field aimed
    // at: what is typed next goes there, not into the emptied field the list belongs to.
    void aClickBesideTheSuggestionsReachesItsField_data()
    {
        QTest::addColumn<bool>("onField");
        QTest::newRow("another field") << true;
        QTest::newRow("empty space") << false;
    }
    void aClickBesideTheSuggestionsReachesItsField()
    {
        QFETCH(bool, onField);
        auto* space = new QLineEdit(QStringLiteral("North"), m_window.get());
        space->setGeometry(10, 10, 300, 36);
        auto* quantity = new QLineEdit(QStringLiteral("1"), m_window.get());
        quantity->setGeometry(10, 300, 120, 36);
        space->show();
        quantity->show();
        QStringList picked;
        QAbstractItemView* list = openSuggestions(space, [&picked](const QString& name) { picked << name; });
        QTRY_VERIFY(list->isVisible());

        // Where the window system sends it while the list is open: to the list, outside its rectangle.
        const QPoint aimed
            = onField ? quantity->mapToGlobal(QPoint(100, 18)) : m_window->mapToGlobal(QPoint(400, 380));
        QTest::mouseClick(list, Qt::LeftButton, {}, list->mapFromGlobal(aimed));
        QTRY_VERIFY(!list->isVisible());
        QVERIFY(picked.isEmpty());
        if (!onField) {
            QCOMPARE(QApplication::focusWidget(), space);
            return;
        }
        QCOMPARE(QApplication::focusWidget(), quantity);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("0"));
        QCOMPARE(quantity->text(), QStringLiteral("10"));
        QCOMPARE(space->text(), QString());
    }

    // While the list is open a click on a button or an Add tile closes the list and still acts, once:
    // the window system sends the press to the list and, the list gone, the release to what is under it.
    void aClickBesideTheSuggestionsPressesAButtonOnce_data()
    {
        QTest::addColumn<bool>("tile");
        QTest::newRow("button") << false;
        QTest::newRow("Add tile") << true;
    }
    void aClickBesideTheSuggestionsPressesAButtonOnce()
    {
        QFETCH(bool, tile);
        auto* space = new QLineEdit(QStringLiteral("North"), m_window.get());
        space->setGeometry(10, 10, 300, 36);
        int pressed = 0;
        QWidget* target = nullptr;
        if (tile) {
            target = makePressScaledAddPhotoTile(
                88, QStringLiteral("Add photos"), QStringLiteral("add"), [&pressed] { ++pressed; },
                m_window.get());
        } else {
            auto* button = new QPushButton(QStringLiteral("Save"), m_window.get());
            connect(button, &QPushButton::clicked, this, [&pressed] { ++pressed; });
            target = button;
        }
        target->setGeometry(10, 300, 120, 88);
        space->show();
        target->show();
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QAbstractItemView* list = openSuggestions(space, [](const QString&) {});
        QTRY_VERIFY(list->isVisible());

        const QPoint aimed = target->mapToGlobal(QPoint(40, 40));
        QTest::mousePress(list, Qt::LeftButton, {}, list->mapFromGlobal(aimed));
        QTRY_VERIFY(!list->isVisible());
        QTest::mouseRelease(target, Qt::LeftButton, {}, target->mapFromGlobal(aimed));
        QTRY_COMPARE(pressed, 1);
        QTest::qWait(50);
        QCOMPARE(pressed, 1);
    }

    // The Add tiles of a form that cannot be changed are drawn dimmed, as other disabled controls are,
    // and come back as they were when it can again.
    void aLockedFormDimsItsAddTiles_data()
    {
        QTest::addColumn<bool>("pressable");
        QTest::newRow("tile") << false;
        QTest::newRow("pressable tile") << true;
    }
    void aLockedFormDimsItsAddTiles()
    {
        QFETCH(bool, pressable);
        QPalette page = m_window->palette();
        page.setColor(QPalette::Window, QColor(AppColors::background));
        m_window->setPalette(page);
        m_window->setAutoFillBackground(true);
        QWidget* add = pressable ? static_cast<QWidget*>(makePressScaledAddPhotoTile(
                           88, QStringLiteral("Add photos"), QStringLiteral("add"), [] {}, m_window.get()))
                                 : new AddPhotoTile(88, QStringLiteral("Add photos"), m_window.get());
        add->move(10, 10);
        add->show();
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QDir().mkpath(QStringLiteral(VORDA_TEST_OUTPUT_DIR));
        const auto look = [&](const char* state) {
            const QImage image = add->grab().toImage();
            image.save(
                QDir(QStringLiteral(VORDA_TEST_OUTPUT_DIR))
                    .filePath(QStringLiteral("add_tile_%1_%2.png")
                                  .arg(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_'),
                                      QLatin1String(state))));
            return image;
        };
        const QImage enabled = look("enabled");
        setFormReadOnly(m_window.get(), true);
        QVERIFY(!add->isEnabled());
        const QImage locked = look("locked");
        setFormReadOnly(m_window.get(), false);
        const QImage unlocked = look("unlocked");
        QVERIFY(enabled != locked);
        QCOMPARE(unlocked, enabled);
        // The camera and "Add" in grey while it can be pressed, in the dim hint colour while not.
        QVERIFY(pixelsNear(enabled, AppColors::textSecondary) > 20);
        QCOMPARE(pixelsNear(locked, AppColors::textSecondary), 0);
        QVERIFY(pixelsNear(locked, AppColors::textHint) > 20);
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
        QCOMPARE(
            combo->model()->index(5, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(AppColors::gold));
        combo->hidePopup();
    }
};

QTEST_MAIN(TestEditorControls)
#include "tst_editorcontrols.moc"
