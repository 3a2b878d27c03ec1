#pragma once

// Everything about one sync failure, with its detail text selectable for copying.
//   openSyncErrorDetails(this, error);

#include <QWidget>

#include "core/services/SyncError.h"

class ModalRoute;

class SyncErrorDetailsSheet : public QWidget
{
    Q_OBJECT

public:
    // As wide as the window's shape allows for a bottom sheet.
    SyncErrorDetailsSheet(const SyncError& error, const QSize& window, QWidget* parent);
};

ModalRoute* openSyncErrorDetails(QWidget* from, const SyncError& error);
