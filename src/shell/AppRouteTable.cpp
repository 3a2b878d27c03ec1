/*
 * Ties each route to its transition and to a function that builds its screen from a ScreenContext.
 * Entry order matters, because routes are matched in this order.
 */
#include "shell/AppRouteTable.h"

#include "screens/area/AreaDetailScreen.h"
#include "screens/camera/CameraScreen.h"
#include "screens/fixture/FixtureEditorScreen.h"
#include "screens/home/HomeScreen.h"
#include "screens/pole/PoleEditorScreen.h"
#include "screens/project/ProjectScreen.h"
#include "screens/settings/SettingsScreen.h"
#include "screens/templates/TemplateLibraryScreen.h"

namespace AppRoutes {

QList<RouteDefinition> appRouteTable()
{
    using T = RouteTransition;
    // Screens with a static build function pass its address; the others use a lambda whose stated
    // return type turns the new screen into a plain QWidget pointer.
    return {
        {home, T::Fade, [](const ScreenContext& c) -> QWidget* { return new HomeScreen(c); }},
        {settings, T::FadeSlide, &SettingsScreen::build},
        {project, T::Fade, &ProjectScreen::build},
        {templates, T::FadeSlide, &TemplateLibraryScreen::build},
        {area, T::Fade, &AreaDetailScreen::build},
        {fixture, T::FadeSlide, &FixtureEditorScreen::build},
        {camera, T::FadeSlide, [](const ScreenContext& c) -> QWidget* { return new CameraScreen(c); }},
        {pole, T::FadeSlide, &PoleEditorScreen::build},
    };
}

} // namespace AppRoutes
