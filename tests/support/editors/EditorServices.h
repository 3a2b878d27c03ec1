#pragma once

#include <QDateTime>
#include <QSettings>
#include <QTemporaryDir>

#include <memory>

#include "core/controllers/FixtureEditorController.h"
#include "core/controllers/PoleEditorController.h"
#include "core/photos/PhotoFiles.h"
#include "core/repositories/FixtureRepository.h"
#include "core/repositories/PhotoUploadQueue.h"
#include "core/repositories/PoleFloodRepository.h"
#include "core/repositories/PoleRepository.h"
#include "core/repositories/TemplateRepository.h"
#include "core/services/ImageAnalysisService.h"
#include "core/settings/CurrentCompany.h"
#include "core/settings/SettingsStore.h"
#include "support/AuditFixture.h"
#include "support/services/FakeLiveSyncService.h"
#include "support/services/FakeSyncEngine.h"

// Everything the pole and fixture editors write through, over the seeded audit of AuditFixture (signed in
// as Dana): the repositories, the photo queue and a Documents folder of their own, a fake sync engine and
// live sync, and the image analysis of the test's kind (none until the test gives one).
template <typename Analysis = ImageAnalysisService> struct EditorServices
{
    AuditFixture audit;
    CurrentCompany company;
    std::shared_ptr<PoleRepository> poles = std::make_shared<PoleRepository>(audit.queue);
    std::shared_ptr<PoleFloodRepository> floods = std::make_shared<PoleFloodRepository>(audit.queue);
    std::shared_ptr<FixtureRepository> fixtures = std::make_shared<FixtureRepository>(audit.queue);
    std::shared_ptr<TemplateRepository> templates
        = std::make_shared<TemplateRepository>(audit.database, audit.cloud.get(), company);
    std::shared_ptr<PhotoUploadQueue> photos = std::make_shared<PhotoUploadQueue>(audit.database);
    std::shared_ptr<FakeSyncEngine> sync = std::make_shared<FakeSyncEngine>();
    std::shared_ptr<FakeLiveSyncService> live = std::make_shared<FakeLiveSyncService>();
    // The Documents folder of the photo copies, and where picked files come from.
    QTemporaryDir documents;
    QTemporaryDir picks;
    std::shared_ptr<PhotoFiles> files
        = std::make_shared<PhotoFiles>(PhotoFiles::Options{.documentsFolder = documents.path()});
    std::shared_ptr<Analysis> analysis{};
    // The editors' clock; a test moves it on to tell records apart by their times.
    QDateTime now{QDate(2026, 12, 16), QTime(10, 0)};
    Project project;
    // The settings the editors read; breakSettings() points it at a store that fails.
    SettingsStore* settings = &audit.settings;
    std::unique_ptr<SettingsStore> brokenSettings;

    EditorServices()
    {
        audit.signIn();
        project = audit.seedAudit();
    }

    // The editors read their settings from a store whose stored settings are not JSON, so that every read
    // of them fails.
    void breakSettings()
    {
        const QString path = audit.dir.filePath(QStringLiteral("broken.ini"));
        {
            QSettings raw(path, QSettings::IniFormat);
            raw.setValue(QStringLiteral("app_settings"), QStringLiteral("{not json"));
        }
        brokenSettings
            = std::make_unique<SettingsStore>(std::make_unique<QSettings>(path, QSettings::IniFormat));
        settings = brokenSettings.get();
    }

    PoleEditorController::Dependencies poleDependencies() { return {fixtureDependencies(), poles, floods}; }

    // What both editors take.
    FixtureEditorController::Dependencies fixtureDependencies()
    {
        FixtureEditorController::Dependencies deps;
        deps.database = &audit.database;
        deps.settings = settings;
        deps.projects = audit.projects;
        deps.areas = audit.areas;
        deps.fixtures = fixtures;
        deps.templates = templates;
        deps.photos = photos;
        deps.files = files;
        deps.analysis = analysis;
        deps.syncEngine = sync;
        deps.liveSync = live;
        deps.clock = [this] { return now; };
        return deps;
    }
};
