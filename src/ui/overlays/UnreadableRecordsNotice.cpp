/*
 * Shows a snack bar each time rowsUnreadable is emitted; host is the connection's context, so it
 * ends with host.
 */
#include "ui/overlays/UnreadableRecordsNotice.h"

#include <QWidget>

#include "core/state/services/LiveSyncService.h"
#include "ui/overlays/Overlays.h"

void noticeUnreadableRecords(QWidget* host, const LiveSyncService& live)
{
    QObject::connect(&live, &LiveSyncService::rowsUnreadable, host,
        [host] { showSnackBar(host, QStringLiteral("Some records could not be read.")); });
}
