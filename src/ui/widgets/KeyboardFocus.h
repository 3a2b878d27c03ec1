#pragma once

#include <Qt>

// Focus reached by keyboard: the only focus that shows a ring (a click needs none).
constexpr bool isKeyboardFocusReason(Qt::FocusReason reason)
{
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason
        || reason == Qt::ShortcutFocusReason;
}
