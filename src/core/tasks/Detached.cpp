#include "core/tasks/Detached.h"

namespace detail {

void logDetachedFailure(LogCategory category, const char* what, const char* reason)
{
    qCWarning(category) << what << reason;
}

} // namespace detail
