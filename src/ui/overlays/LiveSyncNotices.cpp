/*
 * Turns two live sync signals into snack bars. `host` is also each connection's context, so
 * destroying it disconnects the lambda before its captured pointer can dangle.
 */
#include "ui/overlays/LiveSyncNotices.h"

#include <QWidget>

#include "core/services/LiveSyncService.h"
#include "ui/overlays/Overlays.h"

// Call once for each host: a second call connects again and doubles the notice.
void noticeUnreadableRecords(QWidget* host, const LiveSyncService& live)
{
    QObject::connect(&live, &LiveSyncService::rowsUnreadable, host,
        [host] { showSnackBar(host, QStringLiteral("Some records could not be read.")); });
}

void noticeKeptRecords(QWidget* host, const LiveSyncService& live)
{
    QObject::connect(&live, &LiveSyncService::recordsKept, host, [host](int count) {
        showSnackBar(host,
            count == 1
                ? QStringLiteral("Not found in the cloud: 1 record kept on this device.")
                : QStringLiteral("Not found in the cloud: %1 records kept on this device.").arg(count));
    });
}
