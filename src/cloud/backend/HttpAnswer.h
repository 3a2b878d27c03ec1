#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkReply>
#include <QString>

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
