#pragma once

// A plain titled page standing in for a screen that is not built yet.

#include "ui/router/Screen.h"

class PlaceholderScreen : public Screen
{
    Q_OBJECT

public:
    PlaceholderScreen(const ScreenContext& context, const QString& title, const QStringList& details = {});
};
