#pragma once

#include <QList>
#include <QString>

#include "model/Fixture.h"
#include "model/Pole.h"
#include "model/PoleFlood.h"

// A template's data is the JSON text of the record's local row. It is read and written only here: data
// from the cloud is checked key by key against the record's own columns, so its keys never name a
// column anywhere else, and the record's reader decides every value.

// Throws RowError when the text is not a JSON object, names a key that is no column of the record's
// local row, or holds a value the record's reader refuses.
Pole poleFromTemplateData(const QString& data);
Fixture fixtureFromTemplateData(const QString& data);

QString templateDataOf(const Pole& pole);
QString templateDataOf(const Fixture& fixture);

// A pole's template also holds its floods, each as its local row in a list under "floods": the pole's
// own row keeps only how many there are and how the first is set.
QString templateDataOf(const Pole& pole, const QList<PoleFlood>& floods);
// The floods of a pole template in their order, none for one saved without them. Throws RowError when the
// text is not a JSON object or a flood is not a flood's local row.
QList<PoleFlood> floodsOfTemplateData(const QString& data);

// The data as it may leave the device: the photo references cleaned as on cloud rows, so no local file
// path goes with it. Throws as the readers above.
QString poleTemplateDataForCloud(const QString& data);
QString fixtureTemplateDataForCloud(const QString& data);
