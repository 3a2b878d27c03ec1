#pragma once

// The route table of the application view: the one place that knows every screen.

#include <QList>

#include "ui/router/AppRoutes.h"

namespace AppRoutes {

// In matching order.
QList<RouteDefinition> appRouteTable();

} // namespace AppRoutes
