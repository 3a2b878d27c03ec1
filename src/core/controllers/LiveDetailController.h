#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

#include "core/records/SharedAudit.h"
#include "model/Result.h"

class SettingsStore;
class SyncEngine;

// What the audit and area controllers share: a state replaced whole and announced by `changed`, a first
// load that listens to live sync from then on, the end of every write (the state read again from the
// device, then a shared audit's push started behind it) and the dispose that stops listening. Nothing here
// waits for the network: the cloud's answers arrive as live changes.
class LiveDetailController : public QObject
{
    Q_OBJECT

public:
    ~LiveDetailController() override;

    const QString& projectId() const { return m_projectId; }
    bool isCloud() const { return m_isCloud; }
    bool isDisposed() const { return m_disposed; }
    // A team audit, or one under a live session: its changes are pushed at once.
    bool isShared() const { return isSharedAudit(m_isCloud, shownProject()); }

    // The first load; live updates are applied from then on, also after an earlier dispose. Fails (code
    // "read") when the state cannot be read from the device.
    QCoro::Task<Result<std::monostate>> load();
    // Reads the state again: from the database, or through live sync.
    virtual QCoro::Task<> refresh() = 0;
    // The end of every write: the state read again from the device, then a shared audit's push started
    // without waiting for it; the sync queue holds the change until it reaches the cloud.
    QCoro::Task<> pushAndRefresh();
    // A shared audit's push started without waiting for it, as at the end of pushAndRefresh.
    void pushQueued();
    void dispose();

Q_SIGNALS:
    void changed();

protected:
    LiveDetailController(
        QString projectId, bool isCloud, SettingsStore* settings, std::shared_ptr<SyncEngine> syncEngine);

    virtual const std::optional<Project>& shownProject() const = 0;
    // Builds the first state and shows it unless disposed meanwhile.
    virtual QCoro::Task<> buildAndShow() = 0;
    // After the first state is on screen: where the cloud's first read starts, so that it never holds the
    // screen back.
    virtual void afterFirstShown() { }
    // The state as the device holds it now, with no cloud call.
    virtual void showStored() = 0;
    // Connects to live sync; the connections end with `context`.
    virtual void listenLiveSync(QObject* context) = 0;
    // After the connections have ended.
    virtual void leaveLiveSync() = 0;
    // The signed-in user as the ownership rules know them; both empty without settings.
    void readUser(std::optional<QString>& deviceTag, std::optional<QString>& companyUserId) const;

private:
    QString m_projectId;
    bool m_isCloud;
    SettingsStore* m_settings;
    std::shared_ptr<SyncEngine> m_syncEngine;
    std::unique_ptr<QObject> m_liveContext;
    bool m_disposed = false;
};

// The state of one controller, of a type with `project`, `isCloud`, `deviceTag` and `companyUserId`.
template <typename State> class LiveDetailControllerOf : public LiveDetailController
{
public:
    const State& state() const { return m_state; }

protected:
    LiveDetailControllerOf(
        QString projectId, bool isCloud, SettingsStore* settings, std::shared_ptr<SyncEngine> syncEngine)
        : LiveDetailController(std::move(projectId), isCloud, settings, std::move(syncEngine))
    {
        m_state.isCloud = isCloud;
    }

    // Builds the first state, from freshState().
    virtual QCoro::Task<State> build() = 0;

    State freshState() const
    {
        State state;
        state.isCloud = isCloud();
        readUser(state.deviceTag, state.companyUserId);
        return state;
    }

    void setState(State state)
    {
        m_state = std::move(state);
        stateReplaced();
        Q_EMIT changed();
    }

    // Where the lists a controller owns follow the new state, before anyone hears of it.
    virtual void stateReplaced() { }

    const std::optional<Project>& shownProject() const override { return m_state.project; }

    QCoro::Task<> buildAndShow() override
    {
        QCoro::Task<State> building = build();
        State first = co_await building;
        if (isDisposed())
            co_return;
        setState(std::move(first));
        afterFirstShown();
    }

    State m_state;
};
