#pragma once

#include <QDateTime>
#include <QString>

// A new record id: the text of a random version-4 UUID, lower-case, 8-4-4-4-12.
QString newRecordId();

// Makes a duplicate a record of its own: a new id, created and updated now.
template <class Record> void renewIdentity(Record& record)
{
    record.id = newRecordId();
    record.createdAt = QDateTime::currentDateTime();
    record.updatedAt = record.createdAt;
}
