#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include "core/services/PhotoPass.h"

class ConnectivityMonitor;
class CurrentCompany;
class PhotoUploadQueue;
class SettingsStore;
class SupabaseClient;
struct PhotoUploadEntry;

// The photo pass: uploads the queued photo files to the bucket, records each in the company's photos
// table and writes its storage path into the cloud row that owns it. Upload and link are separate steps:
// a file is uploaded once; its link is tried again on every pass until the owning row exists.
class PhotoSync : public QObject, public PhotoPass
{
    Q_OBJECT

public:
    using ClientSource = std::function<std::shared_ptr<SupabaseClient>()>;
    using Clock = std::function<QDateTime()>;

    PhotoSync(
        std::shared_ptr<PhotoUploadQueue> queue, SettingsStore* settings, CurrentCompany* company,
        std::shared_ptr<ConnectivityMonitor> connectivity, ClientSource client,
        Clock clock = [] { return QDateTime::currentDateTime(); });

    // The number of rows linked in this pass; 0 when the device may not upload. Throws for a failure of
    // the pass as a whole (no schema, an unreadable queue). A pass asked for while one runs starts when
    // that one has ended.
    QCoro::Task<int> processQueue() override;

    static QString storagePath(const QString& schema, const PhotoUploadEntry& entry);
    // The photos row id: the same path always gives the same non-negative number, as decimal text.
    static QString photoRowId(const QString& storagePath);

Q_SIGNALS:
    void passEnded();

private:
    enum class Upload { done, failed, unreachable };
    QCoro::Task<int> runPass();
    QCoro::Task<Upload> upload(PhotoUploadEntry entry, QString schema, QString deviceId);
    QCoro::Task<bool> linkToAsset(QString prefix, PhotoUploadEntry entry, QString storagePath);

    std::shared_ptr<PhotoUploadQueue> m_queue;
    QPointer<SettingsStore> m_settings;
    QPointer<CurrentCompany> m_company;
    std::shared_ptr<ConnectivityMonitor> m_connectivity;
    ClientSource m_client;
    Clock m_clock;
    bool m_passRunning = false;
};
