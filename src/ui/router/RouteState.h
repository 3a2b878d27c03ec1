#pragma once

// What a page builder is given for one pushed location: the matched path parameters, the query
// parameters (both percent-decoded) and a key unique to this push.

#include <QHash>
#include <QString>

#include <optional>

struct RouteState
{
    QString location;
    QString pattern;
    QHash<QString, QString> pathParameters;
    QHash<QString, QString> queryParameters;
    QString pageKey;

    // A path parameter of the matched pattern; always present for a name the pattern declares.
    QString pathParameter(const QString& name) const { return pathParameters.value(name); }
    std::optional<QString> queryParameter(const QString& name) const
    {
        auto it = queryParameters.constFind(name);
        if (it == queryParameters.constEnd()) {
            return std::nullopt;
        }
        return *it;
    }
};
