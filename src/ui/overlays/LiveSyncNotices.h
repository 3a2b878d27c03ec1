#pragma once

class LiveSyncService;
class QWidget;

// What live sync tells the user over whichever screen `host` (the application's navigator) shows; each
// notice lives as long as `host`.

// A list read from the cloud that had to leave out rows it could not read says so, "Some records could not
// be read."; the other rows are shown.
void noticeUnreadableRecords(QWidget* host, const LiveSyncService& live);

// A record of the user's own audit that the cloud no longer returns stays on this device, and the user is
// told instead of finding out later.
void noticeKeptRecords(QWidget* host, const LiveSyncService& live);
