#pragma once

#include <QString>

#include <stdexcept>

// SQLite's extended result code of a failed foreign key (SQLITE_CONSTRAINT_FOREIGNKEY), without its header.
inline constexpr int SQLITE_CONSTRAINT_FOREIGNKEY_CODE = 787;

// A failed SQLite call. Callers that must tell a failed foreign key from other constraint failures
// read extendedCode() (SQLITE_CONSTRAINT_FOREIGNKEY is 787) rather than the message text.
class DatabaseError : public std::runtime_error
{
public:
    DatabaseError(int code, int extendedCode, const QString& message)
        : std::runtime_error(message.toStdString())
        , m_code(code)
        , m_extendedCode(extendedCode)
    { }

    int code() const { return m_code; }
    int extendedCode() const { return m_extendedCode; }
    QString message() const { return QString::fromStdString(what()); }

private:
    int m_code;
    int m_extendedCode;
};
