/*
 * Logs a detached task's failure as a warning in the caller's category, label first.
 */
#include "core/tasks/Detached.h"

namespace detail {

void logDetachedFailure(LogCategory category, const char* what, const char* reason)
{
    qCWarning(category) << what << reason;
}

void logDetachedFailure(LogCategory category, const char* what, const Error& error)
{
    // Without noquote, QDebug would print the QString in quotes with its special characters
    // escaped.
    qCWarning(category).noquote() << what << error.toString();
}

} // namespace detail
