/*
 * Stores the context a screen's accessors, subscriptions and navigation calls read.
 */
#include "ui/router/Screen.h"

Screen::Screen(const ScreenContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
{ }
