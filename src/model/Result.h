#pragma once

#include <QString>

#include <exception>
#include <optional>
#include <utility>
#include <variant>

#include "model/RowError.h"

// What went wrong, for every call that reports a failure as a value: this device's own steps (files,
// an unreadable row) and every call over the network, to the backend or an outside service. Code,
// message and detail are what any caller may read; the other fields say where the failure arose, so that a
// caller can tell a refusal of the table service (code "42501") or an unreachable backend from anything else
// without parsing text.
struct Error
{
    enum class Kind {
        Local, // this device: files, an unreadable row or answer, a database failure caught at a flow's edge
        Network, // no HTTP answer at all (refused, timed out, TLS failure)
        Rest, // the table service answered with an error body
        Auth,
        Storage,
        Realtime,
        Service, // an outside server (the vision model, a photo's web address) answered with an error
        Usage, // the call was refused before sending (bad name, address, state, no backend client)
    };

    QString code;
    QString message;
    QString detail;
    Kind kind = Kind::Local;
    int httpStatus = 0; // 0 when no answer arrived
    QString hint = {}; // the table service's hint, kept for logs

    // The failure as a person reads it, in the list of sync failures and in logs: the message, then the
    // code (or else the HTTP status), then the detail. Holds no request data.
    QString toString() const;

    friend bool operator==(const Error&, const Error&) = default;

    static Error usage(const QString& message);
    // An exception caught at the edge of a flow (a database or file failure): this device's, in its own
    // words.
    static Error fromException(const std::exception& exception);
};

// The backend's row-level security refusal, by code or by the wording the database uses.
bool isRowLevelSecurityError(const Error& error);

// A value or the Error that prevented it.
template <class T> class Result
{
public:
    // A placeholder for code that must hold a result before it has one (QCoro::waitFor does); it counts
    // as failed.
    Result()
        : m_data(Error::usage(QStringLiteral("No result")))
    { }
    Result(T value)
        : m_data(std::move(value))
    { }
    Result(Error error)
        : m_data(std::move(error))
    { }

    static Result success() { return Result(T{}); }

    bool ok() const { return std::holds_alternative<T>(m_data); }
    explicit operator bool() const { return ok(); }

    const T& value() const& { return std::get<T>(m_data); }
    T& value() & { return std::get<T>(m_data); }
    T&& value() && { return std::get<T>(std::move(m_data)); }
    const T& operator*() const& { return value(); }
    const T* operator->() const { return &value(); }

    // Empty when the call succeeded, so that a message built either way (a test's, a log line's) is safe.
    const Error& error() const
    {
        static const Error none;
        const Error* failure = std::get_if<Error>(&m_data);
        return failure ? *failure : none;
    }

private:
    std::variant<T, Error> m_data;
};

// Runs one row read and turns its RowError into an Error value with code "row".
template <class F> auto tryRead(F&& read) -> Result<decltype(read())>
{
    try {
        return read();
    } catch (const RowError& e) {
        return Error{QStringLiteral("row"), QString::fromStdString(e.what()), e.column()};
    }
}
