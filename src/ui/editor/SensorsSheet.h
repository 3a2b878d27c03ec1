#pragma once

#include <QCoroTask>
#include <QList>
#include <QSize>

#include <functional>

#include "model/FixtureEnums.h"
#include "ui/editor/SelectableChip.h"

class QWidget;

// The editors' "Sensors" sheet: a chip per sensor type and "Done". Each tap hands the new list to
// onChange; the chips then show what current() gives, so the editor's state stays the one truth.
// Object names: PREFIX_sensors_sheet, PREFIX_sensors (the chips), PREFIX_sensors_done.
QCoro::Task<> showSensorsSheet(QWidget* from, QString prefix, std::function<QList<SensorType>()> current,
    std::function<void(const QList<SensorType>&)> onChange,
    SelectableChip::Look look = SelectableChip::Look::outlined);

// 600 px in a wide landscape window, else three quarters of it; 480 px in a portrait one over 600 px,
// else the whole width.
int sensorsSheetWidth(QSize window);
