/*
 * Keeps both directions of navigation together: some functions build addresses from ids, others
 * read those ids back out of a route, and the route table joins each pattern to its screen.
 * Project and area ids travel in the path, the cloud flag and the fixture or pole id in the query.
 * The parameter names are plain strings repeated on both sides, so a renamed one has to change in
 * the pattern, the builder and the reader alike.
 */
#include "core/app/AppRoutes.h"

#include "core/app/PlaceholderScreen.h"
#include "screens/home/HomeScreen.h"
#include "screens/project/ProjectScreen.h"

namespace AppRoutes {

namespace {

// A local audit gives no value instead of the text false; isCloud() reads a missing parameter as
// local.
std::optional<QString> cloudQuery(bool isCloud)
{
    return isCloud ? std::optional<QString>(QStringLiteral("true")) : std::nullopt;
}

QString cloudText(bool isCloud)
{
    return isCloud ? QStringLiteral("cloud audit") : QStringLiteral("local audit");
}

} // namespace

QString projectLocation(const QString& projectId, bool isCloud)
{
    return RoutePattern(project).build(
        {{QStringLiteral("projectId"), projectId}}, {{QStringLiteral("cloud"), cloudQuery(isCloud)}});
}

// Carries no cloud flag, and templatesArgs() accordingly reads none.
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

// Without a fixtureId the address means a new fixture: the route table then titles the screen New
// Fixture, and Edit Fixture otherwise. poleLocation() follows the same rule with poleId.
QString fixtureLocation(
    const QString& projectId, const QString& areaId, const std::optional<QString>& fixtureId, bool isCloud)
{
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

// Only the exact text true counts; a missing parameter, 1 or TRUE all mean a local audit.
bool isCloud(const RouteState& route)
{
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

// The builders capture nothing: what a screen needs comes from its context, with the ids read from
// the route at the time it is built. They return a new widget and keep no pointer to it.
QList<RouteDefinition> appRouteTable()
{
    using T = RouteTransition;
    return {
        {home, T::Fade,
            [](const ScreenContext& c) -> QWidget* { return new HomeScreen(c); }},
        {settings, T::FadeSlide,
            [](const ScreenContext& c) -> QWidget* {
                return new PlaceholderScreen(c, QObject::tr("Settings"));
            }},
        {project, T::Fade, &ProjectScreen::build},
        {templates, T::FadeSlide,
            [](const ScreenContext& c) -> QWidget* {
                return new PlaceholderScreen(c, QObject::tr("Templates"), {templatesArgs(c.route).projectId});
            }},
        {area, T::Fade,
            [](const ScreenContext& c) -> QWidget* {
                const auto a = areaArgs(c.route);
                return new PlaceholderScreen(
                    c, QObject::tr("Area"), {a.projectId, a.areaId, cloudText(a.isCloud)});
            }},
        {fixture, T::FadeSlide,
            [](const ScreenContext& c) -> QWidget* {
                const auto a = fixtureArgs(c.route);
                // A missing id becomes an empty text here, so the list keeps its four places for a
                // new fixture too.
                return new PlaceholderScreen(c,
                    a.fixtureId ? QObject::tr("Edit Fixture") : QObject::tr("New Fixture"),
                    {a.projectId, a.areaId, a.fixtureId.value_or(QString()), cloudText(a.isCloud)});
            }},
        {pole, T::FadeSlide,
            [](const ScreenContext& c) -> QWidget* {
                const auto a = poleArgs(c.route);
                return new PlaceholderScreen(c, a.poleId ? QObject::tr("Edit Pole") : QObject::tr("New Pole"),
                    {a.projectId, a.areaId, a.poleId.value_or(QString()), cloudText(a.isCloud)});
            }},
    };
}

} // namespace AppRoutes
