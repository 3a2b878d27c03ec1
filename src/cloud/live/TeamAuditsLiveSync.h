#pragma once

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QSet>

#include <optional>

#include "cloud/backend/BackendResult.h"
#include "core/settings/CloudScope.h"
#include "model/CloudAudit.h"

struct LiveSyncContext;

// The home screen's team-audit list: the company's most recently updated audits that are not this
// user's own, read again whenever an audit row changes anywhere in the company. A failed read keeps the
// list it had; the refresh logs the failure and answers it. Before the backend has a session (the silent
// re-login at start still under way) the company's rows would only be refused: the read waits for it.
class TeamAuditsLiveSync : public QObject
{
    Q_OBJECT

public:
    explicit TeamAuditsLiveSync(LiveSyncContext& context, QObject* parent = nullptr);

    QList<CloudAudit> currentAudits() const { return m_audits; }
    QCoro::Task<BackendStatus> refresh();
    void reset()
    {
        m_audits.clear();
        m_unreadable.clear();
    }
    void dispose()
    {
        m_disposed = true;
        disconnect(m_sessionWait);
    }

Q_SIGNALS:
    void stream(const QList<CloudAudit>& audits);
    // A read left out rows it could not read (`count` of them), and not the same ones as before.
    void rowsUnreadable(int count);
    // A refresh found no session and read nothing; one has started now, so the list wants reading.
    void sessionStarted();

private:
    LiveSyncContext& m_context;
    bool m_disposed = false;
    QList<CloudAudit> m_audits;
    QSet<QString> m_unreadable;
    QMetaObject::Connection m_sessionWait;
};
