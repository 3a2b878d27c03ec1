/*
 * A single none means offline, even beside other results.
 */
#include "core/services/ConnectivityMonitor.h"

bool isOnline(const QList<ConnectivityResult>& results)
{
    return !results.contains(ConnectivityResult::none);
}
