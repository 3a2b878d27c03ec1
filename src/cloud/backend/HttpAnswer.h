#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkReply>
#include <QString>

#include <functional>

#include "model/Result.h"

class QJsonObject;

// One HTTP exchange as the client saw it; `status` is 0 when no answer came back.
struct HttpAnswer
{
    int status = 0;
    QByteArray body;
    QNetworkReply::NetworkError networkError = QNetworkReply::NoError;
    QString networkErrorText;
    QList<QNetworkReply::RawHeaderPair> headers;

    bool isSuccess() const { return status >= 200 && status < 300; }
    QByteArray header(const QByteArray& name) const
    {
        for (const auto& pair : headers)
            if (pair.first.compare(name, Qt::CaseInsensitive) == 0)
                return pair.second;
        return {};
    }
};

// The Error of a failed exchange with one of the backend's services: Network when no answer came (with
// what the network layer said), otherwise `kind` with the status and what `readBody` takes from the
// service's error body. A body that gives no message leaves "HTTP <status>".
Error errorFromAnswer(Error::Kind kind, int status, const QByteArray& body, const QString& networkText,
    const std::function<void(Error&, const QJsonObject&)>& readBody);
