#pragma once

class LiveSyncService;
class QWidget;

// A list read from the cloud that had to leave out rows it could not read says so, "Some records could not
// be read.", over whichever screen `host` (the application's navigator) shows; the other rows are shown.
// The notice lives as long as `host`.
void noticeUnreadableRecords(QWidget* host, const LiveSyncService& live);
