/*
 * Turns ids and flags into location strings and reads them back from a matched route. Each builder
 * fills one route pattern through RoutePattern, and the parser of the same route takes the values
 * out of the RouteState under the same keys. Path keys must match the names in the pattern; query
 * keys need only agree between builder and parser.
 */
#include "ui/router/AppRoutes.h"

#include "ui/router/RoutePattern.h"

namespace AppRoutes {

namespace {

// False becomes no value, so build() leaves the item out: project "7" gives "/project/7", or
// "/project/7?cloud=true" when the flag is set.
std::optional<QString> cloudQuery(bool isCloud)
{
    return isCloud ? std::optional<QString>(QStringLiteral("true")) : std::nullopt;
}

} // namespace

QString projectLocation(const QString& projectId, bool isCloud)
{
    return RoutePattern(project).build(
        {{QStringLiteral("projectId"), projectId}}, {{QStringLiteral("cloud"), cloudQuery(isCloud)}});
}

QString templatesLocation(const QString& projectId)
{
    return RoutePattern(templates).build({{QStringLiteral("projectId"), projectId}});
}

QString areaLocation(const QString& projectId, const QString& areaId, bool isCloud)
{
    return RoutePattern(area).build(
        {{QStringLiteral("projectId"), projectId}, {QStringLiteral("areaId"), areaId}},
        {{QStringLiteral("cloud"), cloudQuery(isCloud)}});
}

QString fixtureLocation(
    const QString& projectId, const QString& areaId, const std::optional<QString>& fixtureId, bool isCloud)
{
    // The optional id travels as a query item, so one pattern serves both cases: with none it is
    // left out, and fixtureArgs() reads none back.
    return RoutePattern(fixture).build(
        {{QStringLiteral("projectId"), projectId}, {QStringLiteral("areaId"), areaId}},
        {{QStringLiteral("fixtureId"), fixtureId}, {QStringLiteral("cloud"), cloudQuery(isCloud)}});
}

QString poleLocation(
    const QString& projectId, const QString& areaId, const std::optional<QString>& poleId, bool isCloud)
{
    return RoutePattern(pole).build(
        {{QStringLiteral("projectId"), projectId}, {QStringLiteral("areaId"), areaId}},
        {{QStringLiteral("poleId"), poleId}, {QStringLiteral("cloud"), cloudQuery(isCloud)}});
}

bool isCloud(const RouteState& route)
{
    // A missing parameter is nullopt, which never equals a string, so locations built without the
    // item read as false.
    return route.queryParameter(QStringLiteral("cloud")) == QStringLiteral("true");
}

ProjectArgs projectArgs(const RouteState& route)
{
    return {route.pathParameter(QStringLiteral("projectId")), isCloud(route)};
}

TemplatesArgs templatesArgs(const RouteState& route)
{
    return {route.pathParameter(QStringLiteral("projectId"))};
}

AreaArgs areaArgs(const RouteState& route)
{
    return {route.pathParameter(QStringLiteral("projectId")), route.pathParameter(QStringLiteral("areaId")),
        isCloud(route)};
}

FixtureArgs fixtureArgs(const RouteState& route)
{
    return {route.pathParameter(QStringLiteral("projectId")), route.pathParameter(QStringLiteral("areaId")),
        route.queryParameter(QStringLiteral("fixtureId")), isCloud(route)};
}

PoleArgs poleArgs(const RouteState& route)
{
    return {route.pathParameter(QStringLiteral("projectId")), route.pathParameter(QStringLiteral("areaId")),
        route.queryParameter(QStringLiteral("poleId")), isCloud(route)};
}

} // namespace AppRoutes
