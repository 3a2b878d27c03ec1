#pragma once

#include <QString>

#include <stdexcept>

// Thrown by every row reader of the records (fromMap, fromJson) when a row cannot be read: a missing
// required value, a value of the wrong kind, an enumeration index out of range or a time that does not
// parse. No partial record is ever returned. Callers that must not throw wrap the read with `tryRead`
// (model/Result.h).
class RowError : public std::runtime_error
{
public:
    RowError(const QString& column, const QString& reason);

    // The key of the row that failed, e.g. "status" or "head_sensors".
    const QString& column() const { return m_column; }
    const QString& reason() const { return m_reason; }

private:
    QString m_column;
    QString m_reason;
};
