/*
 * Reads the company's list of team audits from the cloud, keeps the last one and publishes it when
 * it differs. Without a backend session a refresh reads nothing and registers one wait instead,
 * whose end is signalled so that a new refresh can be asked for. After the read, the answer is
 * dropped if this object or the company scope has changed meanwhile. The kept list is replaced
 * even when publishing is held back, so currentAudits() can be ahead of what the screens were last
 * sent.
 */
#include "cloud/live/TeamAuditsLiveSync.h"

#include <QLoggingCategory>
#include <QPointer>

#include <utility>

#include "cloud/live/LiveCloudReads.h"
#include "cloud/live/LiveSyncContext.h"
#include "core/services/AuditCloudClient.h"

Q_LOGGING_CATEGORY(lcTeamAuditsLiveSync, "vorda.live.teamaudits")

namespace {

// Compares by position, so a new order counts as a change: stored A, B against fetched B, A
// differs at index 0. The size test comes first because the loop indexes both lists by the stored
// one's length.
bool auditsChanged(const QList<CloudAudit>& stored, const QList<CloudAudit>& fetched)
{
    if (stored.size() != fetched.size())
        return true;
    for (qsizetype i = 0; i < stored.size(); ++i) {
        const CloudAudit& a = stored.at(i);
        const CloudAudit& b = fetched.at(i);
        if (a.id != b.id || a.updatedAt != b.updatedAt || a.isCollaborationActive != b.isCollaborationActive)
            return true;
    }
    return false;
}

} // namespace

TeamAuditsLiveSync::TeamAuditsLiveSync(LiveSyncContext& context, QObject* parent)
    : QObject(parent)
    , m_context(context)
{ }

QCoro::Task<BackendStatus> TeamAuditsLiveSync::refresh()
{
    if (m_disposed || !m_context.deviceTag || !m_context.scope)
        co_return BackendStatus::success();
    // Without a session (the silent re-login at start not yet answered) the read would only be refused:
    // it goes out once one starts. Without a backend client the read itself answers that.
    if (!m_context.cloud->hasSession()) {
        // Later refreshes find the connection set and add no second one, so several of them before
        // the login lead to a single sessionStarted.
        if (!m_sessionWait)
            m_sessionWait = m_context.cloud->whenSessionStarts(this, [this] {
                // The member is emptied before the signal goes out, so a refresh set off by it can
                // register a new wait if the session is gone again. Disconnecting keeps later
                // session starts from repeating the notice.
                disconnect(std::exchange(m_sessionWait, {}));
                Q_EMIT sessionStarted();
            });
        // An empty connection means no wait could be set up; the refresh then goes on to the read,
        // whose error reaches the caller.
        if (m_sessionWait) {
            qCInfo(lcTeamAuditsLiveSync) << "[TeamAuditsLiveSync] Waiting for the backend session";
            co_return BackendStatus::success();
        }
    }
    // A copy, because the context's scope can change during the await and is compared with this
    // one afterwards.
    const CloudScope scope = *m_context.scope;
    QPointer<TeamAuditsLiveSync> self(this);
    const auto failed = [](const QString& why) {
        qCWarning(lcTeamAuditsLiveSync).noquote() << "[TeamAuditsLiveSync] Error:" << why;
    };
    try {
        const std::shared_ptr<AuditCloudClient> cloud = m_context.cloud;
        auto fetching = LiveCloudReads::fetchTeamAudits(
            *cloud, scope, *m_context.deviceTag, m_context.companyUserId, 100);
        const Result<CloudList<CloudAudit>> answer = co_await fetching;
        // The list shown stays as it is.
        if (!answer) {
            failed(answer.error().message);
            co_return answer.error();
        }
        const CloudList<CloudAudit>& read = *answer;
        const QList<CloudAudit>& audits = read.records;
        // A list read for another company (a login meanwhile) is not this one's.
        if (!self || m_disposed || m_context.scope != scope)
            co_return BackendStatus::success();
        // Stands before the comparison of the lists, so that newly unreadable rows are reported
        // even when the readable ones are unchanged.
        if (newlyUnreadable(m_unreadable, read))
            Q_EMIT rowsUnreadable(read.unreadable);
        if (!auditsChanged(m_audits, audits))
            co_return BackendStatus::success();
        m_audits = audits;
        if (m_context.mayPublish())
            Q_EMIT stream(audits);
        qCDebug(lcTeamAuditsLiveSync) << "[TeamAuditsLiveSync] Updated:" << audits.size();
    } catch (const std::exception& error) {
        failed(QString::fromUtf8(error.what()));
        co_return Error::fromException(error);
    }
    co_return BackendStatus::success();
}
