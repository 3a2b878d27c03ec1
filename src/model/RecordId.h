#pragma once

#include <QDateTime>
#include <QString>

// A new record id: the text of a random version-4 UUID, lower-case, 8-4-4-4-12.
QString newRecordId();

// A record for a reader to fill from a row, which always gives the id and the times: their initializers
// (a fresh UUID, the clock) would be wasted work.
template <class Record> Record emptyForRow()
{
    return Record{.id = {}, .createdAt = {}, .updatedAt = {}};
}

// Makes a duplicate a record of its own: a new id, created and updated now.
template <class Record> void renewIdentity(Record& record)
{
    record.id = newRecordId();
    record.createdAt = QDateTime::currentDateTime();
    record.updatedAt = record.createdAt;
}
