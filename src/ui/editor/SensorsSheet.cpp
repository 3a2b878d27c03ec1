/*
 * Shows the sensor choice as a bottom sheet of chips and passes each change on to the caller at
 * once. The caller keeps the list: after a change it is asked again, and its answer is what the
 * chips show.
 */
#include "ui/editor/SensorsSheet.h"

#include <QPushButton>
#include <QVBoxLayout>

#include "model/EnumTable.h"
#include "ui/editor/MultiSelectChipGroup.h"
#include "ui/overlays/Overlays.h"
#include "ui/theme/AppTextStyles.h"
#include "ui/widgets/DialogPanel.h"
#include "ui/widgets/PlainLabel.h"

// A window wider than high gets 600 above 1200 px and three quarters of its width up to there, so
// 1000 gives 750. Any other gets 480 above 600 px and otherwise its full width, so 390 stays 390.
int sensorsSheetWidth(QSize window)
{
    if (window.width() > window.height()) {
        return window.width() > 1200 ? 600 : window.width() * 3 / 4;
    }
    return window.width() > 600 ? 480 : window.width();
}

QCoro::Task<> showSensorsSheet(QWidget* from, QString prefix, std::function<QList<SensorType>()> current,
    std::function<void(const QList<SensorType>&)> onChange, SelectableChip::Look look)
{
    auto* content = new QWidget;
    content->setObjectName(prefix + QStringLiteral("_sensors_sheet"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 20, 24, 24);
    column->setSpacing(0);
    column->addWidget(new PlainLabel(QStringLiteral("Sensors"), AppTextStyles::sectionTitle(), content));
    column->addSpacing(20);
    auto* group = new MultiSelectChipGroup(10, 10, content);
    group->setObjectName(prefix + QStringLiteral("_sensors"));
    group->setChipLook(look);
    // The plus turns the lambda into a plain function pointer, which the template overload needs
    // to deduce its type.
    group->setOptions(
        enumValues<SensorType>(), +[](SensorType s) { return enumLabel(s); });
    group->setSelected(current());
    QObject::connect(
        group, &MultiSelectChipGroup::changed, group, [group, current, onChange](const QList<int>& values) {
            onChange(MultiSelectChipGroup::valuesAs<SensorType>(values));
            // Read back instead of reusing the tapped values, so a change the caller did not keep
            // does not stay on the chips.
            group->setSelected(current());
        });
    column->addWidget(group);
    column->addSpacing(24);
    auto* done = new QPushButton(QStringLiteral("Done"), content);
    done->setObjectName(prefix + QStringLiteral("_sensors_done"));
    // Closing is all this does, as the choices were handed over tap by tap.
    QObject::connect(done, &QPushButton::clicked, content, [content] { dismissRoute(content); });
    column->addWidget(done);
    BottomSheetOptions options;
    options.isScrollControlled = true;
    options.backgroundColor = Qt::transparent;
    const QSize window = from->window()->size();
    QWidget* sheet = makeSheetPanel(content, window);
    sheet->setFixedWidth(sensorsSheetWidth(window));
    options.maxWidth = sheet->width();
    auto shown = showBottomSheet(from, sheet, options);
    co_await shown;
}
