#pragma once

// A path pattern such as "/project/:projectId/area/:areaId". Segments starting with ':' are
// parameters; a parameter's value is one percent-decoded segment, so an id holding "/", "?" or "&"
// stays one parameter as long as it was built with build() (which percent-encodes).

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class RoutePattern
{
public:
    explicit RoutePattern(QString pattern);

    const QString& pattern() const { return m_pattern; }
    QStringList parameterNames() const;

    // The parameters when the (undecoded) path matches; none otherwise.
    std::optional<QHash<QString, QString>> match(const QString& path) const;

    // The location for these parameters and query items (values percent-encoded). Query items with
    // no value are left out.
    QString build(const QHash<QString, QString>& parameters = {},
        const QList<std::pair<QString, std::optional<QString>>>& query = {}) const;

    // Splits a location into its path and its decoded query items.
    static std::pair<QString, QHash<QString, QString>> splitLocation(const QString& location);

private:
    QString m_pattern;
    QStringList m_segments;
};
