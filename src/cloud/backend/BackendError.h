#pragma once

#include <QString>

// What the backend (or the way to it) answered when a call failed. The fields mirror the error bodies of
// the backend's services so that callers can test codes such as "42501" without parsing text.
struct BackendError
{
    enum class Kind {
        Network, // no HTTP answer at all (refused, timed out, TLS failure)
        Rest, // the table service answered with an error body
        Auth,
        Storage,
        Realtime,
        Usage, // the call was refused before sending (bad name, address, state)
    };

    Kind kind = Kind::Network;
    int httpStatus = 0;
    QString code;
    QString message;
    QString details;
    QString hint;

    // A one-line description for logs and user-facing error lists; holds no request data.
    QString toString() const;

    static BackendError usage(const QString& message);
};

// The backend's row-level security refusal, by code or by the wording the database uses.
bool isRowLevelSecurityError(const BackendError& error);
