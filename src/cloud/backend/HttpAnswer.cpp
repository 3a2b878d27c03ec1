/*
 * Builds the error of a failed HTTP exchange, leaving the service-specific fields to the callback.
 */
#include "cloud/backend/HttpAnswer.h"

#include <QJsonDocument>
#include <QJsonObject>

Error errorFromAnswer(Error::Kind kind, int status, const QByteArray& body, const QString& networkText,
    const std::function<void(Error&, const QJsonObject&)>& readBody)
{
    Error error;
    if (status == 0) {
        error.kind = Error::Kind::Network;
        error.message = networkText.isEmpty() ? QStringLiteral("No answer from the backend") : networkText;
        return error;
    }
    error.kind = kind;
    error.httpStatus = status;
    // A body that is not a JSON object reaches the callback as an empty object, so an HTML page
    // with status 502 ends as "HTTP 502".
    readBody(error, QJsonDocument::fromJson(body).object());
    if (error.message.isEmpty())
        error.message = QStringLiteral("HTTP %1").arg(status);
    return error;
}
