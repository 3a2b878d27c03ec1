#pragma once

#include <QJsonObject>
#include <QStringList>
#include <QVariantMap>

class CloudRow;
class LocalRow;

// The conversions of a record (Project, Area, Pole, PoleFlood, Fixture), driven by its field table in
// RecordFields.cpp. The record's own functions add what is not a field: the device tag and the time
// of a sync in its cloud row.
template <class Record> struct RecordFields
{
    // The local columns in row order.
    static const QStringList& localColumns();
    static Record fromLocal(const LocalRow& row);
    static QVariantMap toLocal(const Record& record);
    static Record fromCloud(const CloudRow& row);
    // Every field that the record itself writes to the cloud.
    static QJsonObject toCloud(const Record& record);
    static bool equal(const Record& a, const Record& b);
};
