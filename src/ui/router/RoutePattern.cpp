/*
 * Matches paths against a pattern and builds locations from one, both working on the pattern's
 * segments, cut once in the constructor. Paths are split before they are decoded, and values are
 * encoded before they are joined, so a separator inside a value is not taken for a real one.
 * splitLocation() cuts off the query first, since match() expects a bare path.
 */
#include "ui/router/RoutePattern.h"

#include <QUrl>
#include <QUrlQuery>

namespace {

QStringList segmentsOf(const QString& path)
{
    // Empty parts are dropped, so "/" has no segments and a trailing slash makes no difference.
    return path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

QString decode(const QString& text)
{
    return QUrl::fromPercentEncoding(text.toUtf8());
}

QString encode(const QString& text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

} // namespace

// m_segments is cut from m_pattern, so m_pattern must stay declared first.
RoutePattern::RoutePattern(QString pattern)
    : m_pattern(std::move(pattern))
    , m_segments(segmentsOf(m_pattern))
{ }

QStringList RoutePattern::parameterNames() const
{
    QStringList names;
    for (const QString& s : m_segments) {
        if (s.startsWith(QLatin1Char(':'))) {
            names << s.mid(1);
        }
    }
    return names;
}

std::optional<QHash<QString, QString>> RoutePattern::match(const QString& path) const
{
    const QStringList parts = segmentsOf(path);
    if (parts.size() != m_segments.size()) {
        return std::nullopt;
    }
    QHash<QString, QString> parameters;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString& expected = m_segments[i];
        if (expected.startsWith(QLatin1Char(':'))) {
            // Decoded per segment: "a%2Fb" arrives as one part and becomes "a/b".
            parameters.insert(expected.mid(1), decode(parts[i]));
        } else if (decode(parts[i]) != expected) {
            return std::nullopt;
        }
    }
    return parameters;
}

QString RoutePattern::build(const QHash<QString, QString>& parameters,
    const QList<std::pair<QString, std::optional<QString>>>& query) const
{
    QString location;
    for (const QString& s : m_segments) {
        location += QLatin1Char('/');
        location += s.startsWith(QLatin1Char(':')) ? encode(parameters.value(s.mid(1))) : s;
    }
    // The pattern "/" has no segments, so the loop adds nothing for it.
    if (location.isEmpty()) {
        location = QStringLiteral("/");
    }
    QStringList items;
    for (const auto& [key, value] : query) {
        if (value) {
            items << encode(key) + QLatin1Char('=') + encode(*value);
        }
    }
    if (!items.isEmpty()) {
        location += QLatin1Char('?') + items.join(QLatin1Char('&'));
    }
    return location;
}

std::pair<QString, QHash<QString, QString>> RoutePattern::splitLocation(const QString& location)
{
    const qsizetype q = location.indexOf(QLatin1Char('?'));
    const QString path = q < 0 ? location : location.left(q);
    QHash<QString, QString> query;
    if (q >= 0) {
        const QUrlQuery items(location.mid(q + 1));
        for (const auto& [key, value] : items.queryItems(QUrl::FullyDecoded)) {
            // For a repeated key the first value is kept: "a=1&a=2" gives 1.
            if (!query.contains(key)) {
                query.insert(key, value);
            }
        }
    }
    return {path, query};
}
