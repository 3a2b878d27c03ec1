#pragma once

#include <QDateTime>

#include "model/Area.h"
#include "model/Fixture.h"
#include "model/Pole.h"
#include "model/PoleFlood.h"
#include "model/Project.h"

// Records for tests: "full" ones have every optional field set and values away from the defaults, so a
// conversion that drops or swaps a field shows; "minimal" ones hold only what must be given.
namespace samples {

// A fixed local time and a fixed UTC time, both with milliseconds.
QDateTime localTime();
QDateTime utcTime();

Project fullProject();
Project minimalProject();
Area fullPanelArea();
Area minimalArea();
Pole fullPole();
Pole minimalPole();
PoleFlood fullPoleFlood();
Fixture fullFixture();
Fixture minimalFixture();

// What the editors' tests and benchmarks store in an area: four LED recessed cans on a dimmer, the
// fixture an interior room has, and one LED wall pack on a photocell, the fixture put on a pole.
Fixture recessedCans(const QString& areaId, const QString& room);
Fixture wallPack(const QString& areaId, const QString& room);

} // namespace samples

// Shown by QCOMPARE when two records differ: the local row as JSON, so the differing column shows.
char* toString(const Project& project);
char* toString(const Area& area);
char* toString(const Pole& pole);
char* toString(const PoleFlood& flood);
char* toString(const Fixture& fixture);
