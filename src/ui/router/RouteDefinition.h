#pragma once

#include <functional>

#include "ui/router/RoutePattern.h"
#include "ui/router/RouteState.h"

class QWidget;
class Navigator;
class ProviderContainer;

// Handed to every page builder: where the page lives and what it was opened with.
struct ScreenContext
{
    ProviderContainer* providers = nullptr;
    Navigator* navigator = nullptr;
    RouteState route;
};

enum class RouteTransition {
    Fade,
    // Fades in and rises from 5 % of its height below its place.
    FadeSlide,
};

struct RouteDefinition
{
    QString pattern;
    RouteTransition transition = RouteTransition::Fade;
    // Builds the page without a parent; the navigator takes ownership.
    std::function<QWidget*(const ScreenContext&)> build;
};
