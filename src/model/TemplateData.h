#pragma once

#include <QString>

#include "model/Fixture.h"
#include "model/Pole.h"

// A template's data is the JSON text of the record's local row. It is read and written only here: data
// from the cloud is checked key by key against the record's own columns, so its keys never name a
// column anywhere else, and the record's reader decides every value.

// Throws RowError when the text is not a JSON object, names a key that is no column of the record's
// local row, or holds a value the record's reader refuses.
Pole poleFromTemplateData(const QString& data);
Fixture fixtureFromTemplateData(const QString& data);

QString templateDataOf(const Pole& pole);
QString templateDataOf(const Fixture& fixture);

// The data as it may leave the device: the photo references cleaned as on cloud rows, so no local file
// path goes with it. Throws as the readers above.
QString poleTemplateDataForCloud(const QString& data);
QString fixtureTemplateDataForCloud(const QString& data);
