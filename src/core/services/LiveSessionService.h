#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include "core/providers/Provider.h"
#include "core/settings/CloudScope.h"

class DatabaseService;
class ProjectRepository;
class SettingsStore;
struct Project;

// Opens and closes an audit's live session for every screen that offers it: the cloud row first, then
// the local audit, so that the next queued upsert carries the same flags as the cloud.
//   auto sessions = providers.read(liveSessionServiceProvider);
//   auto starting = sessions->start(auditId);
//   if (co_await starting) { ... }
class LiveSessionService : public QObject
{
    Q_OBJECT

public:
    // The company scope of the signed-in device, read when a session starts or ends.
    using ScopeSource = std::function<std::optional<CloudScope>()>;
    // Whether the signed-in user owns a stored audit: only the owner opens and closes its sessions.
    using OwnerCheck = std::function<bool(const Project&)>;

    LiveSessionService(ScopeSource scope, std::shared_ptr<ProjectRepository> projects,
        DatabaseService& database, OwnerCheck isOwner, QObject* parent = nullptr);

    // The owner check of the stored settings.
    static OwnerCheck ownerCheckOf(SettingsStore& settings);

    // The new session id; none without a company scope, for an audit of someone else, or when the
    // cloud refused, and nothing changes
    // then. Once the cloud has opened the session the local audit is marked even if the caller has
    // gone meanwhile: left unmarked, its next upsert would close the session behind the team's back.
    QCoro::Task<std::optional<QString>> start(QString projectId);
    // How an end went. A failed pull ends nothing: the team's work would be left out of this device's
    // audit with nobody able to add to it any more, so the session stays open to be ended again.
    struct EndResult
    {
        bool ended = false;
        std::optional<QString> failure; // the notice to show; none when nothing failed
    };

    // Takes over the team's cloud rows (local changes still queued are kept), closes the session on the
    // cloud row and marks the local audit; not ended without a company scope or for an audit of someone
    // else. Also goes on when the caller has gone, for the same reason.
    QCoro::Task<EndResult> end(QString projectId);

Q_SIGNALS:
    // The local audit now carries the session's flags.
    void sessionChanged(const QString& projectId, bool active);

private:
    bool mayChangeSession(const QString& projectId) const;

    ScopeSource m_scope;
    OwnerCheck m_isOwner;
    std::shared_ptr<ProjectRepository> m_projects;
    DatabaseService& m_database;
};

extern const Provider<std::shared_ptr<LiveSessionService>> liveSessionServiceProvider;
