/*
 * Joins column and reason into what(), as in "status: reason", and keeps both separately.
 */
#include "model/RowError.h"

RowError::RowError(const QString& column, const QString& reason)
    : std::runtime_error((column + QStringLiteral(": ") + reason).toStdString())
    , m_column(column)
    , m_reason(reason)
{ }
