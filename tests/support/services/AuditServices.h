#pragma once

#include <QStringList>

#include <memory>

#include "support/AuditFixture.h"

class FakeLiveSyncService;
class FakePresenceService;
class FakeSyncEngine;
class PhotoFiles;
class PhotoUploadQueue;

// The services an audit's controllers and screens stand on, without a window: AuditFixture's database
// and repositories signed in as Dana (its audit seeded unless asked not to), fakes of live sync, presence
// and the sync engine (writing down what they were asked in the log given, if any), the photo upload
// queue, and the photo files under a Documents folder of the fixture's temporary folder.
struct AuditServices
{
    explicit AuditServices(bool seedAudit = true, QStringList* log = nullptr);
    ~AuditServices();
    AuditServices(const AuditServices&) = delete;
    AuditServices& operator=(const AuditServices&) = delete;

    std::unique_ptr<AuditFixture> fx;
    std::shared_ptr<FakeLiveSyncService> live;
    std::shared_ptr<FakePresenceService> presence;
    std::shared_ptr<FakeSyncEngine> engine;
    std::shared_ptr<PhotoUploadQueue> photos;
    std::shared_ptr<PhotoFiles> files;

    QString documentsFolder() const;
};
