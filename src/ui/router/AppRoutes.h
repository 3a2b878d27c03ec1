#pragma once

// The routes of the program and the locations that open them. Screens push locations built
// here (ids are percent-encoded, so any id stays one path parameter):
//   co_await navigator.push(AppRoutes::projectLocation(project.id, /*isCloud*/ false));
// and read their arguments with the matching parser:
//   const auto args = AppRoutes::projectArgs(ctx.route);   // args.projectId, args.isCloud
// A screen registers itself by replacing its placeholder in appRouteTable() (shell/AppRouteTable.cpp).

#include <optional>

#include "ui/router/RouteDefinition.h"

namespace AppRoutes {

inline const QString home = QStringLiteral("/");
inline const QString settings = QStringLiteral("/settings");
inline const QString project = QStringLiteral("/project/:projectId");
inline const QString templates = QStringLiteral("/project/:projectId/templates");
inline const QString area = QStringLiteral("/project/:projectId/area/:areaId");
inline const QString fixture = QStringLiteral("/project/:projectId/area/:areaId/fixture");
inline const QString pole = QStringLiteral("/project/:projectId/area/:areaId/pole");
// The full-screen camera; popped with the taken picture's path, or without a result.
inline const QString camera = QStringLiteral("/camera");

QString projectLocation(const QString& projectId, bool isCloud = false);
QString templatesLocation(const QString& projectId);
QString areaLocation(const QString& projectId, const QString& areaId, bool isCloud = false);
QString fixtureLocation(const QString& projectId, const QString& areaId,
    const std::optional<QString>& fixtureId, bool isCloud = false);
QString poleLocation(const QString& projectId, const QString& areaId, const std::optional<QString>& poleId,
    bool isCloud = false);

// True exactly when the query parameter "cloud" is the text "true".
bool isCloud(const RouteState& route);

struct ProjectArgs
{
    QString projectId;
    bool isCloud = false;
};
struct TemplatesArgs
{
    QString projectId;
};
struct AreaArgs
{
    QString projectId;
    QString areaId;
    bool isCloud = false;
};
struct FixtureArgs
{
    QString projectId;
    QString areaId;
    std::optional<QString> fixtureId; // none for a new fixture
    bool isCloud = false;
};
struct PoleArgs
{
    QString projectId;
    QString areaId;
    std::optional<QString> poleId; // none for a new pole
    bool isCloud = false;
};

ProjectArgs projectArgs(const RouteState& route);
TemplatesArgs templatesArgs(const RouteState& route);
AreaArgs areaArgs(const RouteState& route);
FixtureArgs fixtureArgs(const RouteState& route);
PoleArgs poleArgs(const RouteState& route);

} // namespace AppRoutes
