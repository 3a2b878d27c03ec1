/*
 * Holds what the home screen shows and carries out what the user does there. The constructor
 * copies the settings, own audit and team audit states and connects to their notifiers; each later
 * state is stored, filtered by visibility, passed to the grouped lists if they exist, and then
 * signalled. The live side (presence and team feed) starts after the first frame once signed-in
 * settings are loaded, and onSettings ends it when the company or user changes. A generation
 * counter tells a suspended start that it is outdated. User actions are coroutines that check a
 * QPointer before using the controller again after a wait.
 */
#include "core/controllers/HomeScreenController.h"

#include <QCoroSignal>
#include <QLoggingCategory>
#include <QScopeGuard>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <memory>

#include "core/controllers/ProjectsNotifier.h"
#include "core/controllers/SettingsNotifier.h"
#include "core/controllers/TeamAuditsNotifier.h"
#include "core/records/HomePrompts.h"
#include "core/repositories/ProjectRepository.h"
#include "core/services/AuditListProviders.h"
#include "core/services/CoreProviders.h"
#include "core/services/LastOpenedAuditStore.h"
#include "core/services/LiveSyncService.h"
#include "core/services/PresenceService.h"
#include "core/services/ServiceProviders.h"
#include "core/services/SyncEngine.h"
#include "core/settings/CurrentCompany.h"
#include "core/settings/SettingsState.h"
#include "core/tasks/Detached.h"
#include "model/CompanyBillingInfo.h"

Q_LOGGING_CATEGORY(lcHomeState, "vorda.home")

namespace {

// Presence and the team feed serve one company and user; they leave when another signs in.
QString liveOwnerOf(const CurrentCompany& company, const SettingsState& state)
{
    // Without settings the owner is an empty string, which differs from that of loaded settings
    // with no ids, since those still give the two separators.
    if (!state.settings) {
        return {};
    }
    // The separator keeps the parts apart: company 1 with user 27 and company 12 with user 7 would
    // otherwise give the same text. A missing part leaves its place empty, so company 12 without a
    // schema and with user 7 gives "12", an empty line and "7".
    return QStringList{company.companyId().value_or(QString()), company.schema().value_or(QString()),
        state.settings->companyUserId.value_or(QString())}
        .join(u'\n');
}

// How long New Audit waits on the company's billing answer before the form opens without the notice:
// the notice only informs, and a slow or silent cloud must not keep the auditor from the form.
constexpr std::chrono::milliseconds kBillingWait{500};

// The billing answer if it comes within kBillingWait; none otherwise, the read then ending unawaited.
QCoro::Task<std::optional<CompanyBillingInfo>> billingWithin(
    QCoro::Task<std::optional<CompanyBillingInfo>> reading)
{
    // The outer optional says whether the read has ended, the inner one is its answer. Both this
    // and the timer are shared, because the read may go on after this coroutine has stopped
    // waiting and still writes to them.
    auto answer = std::make_shared<std::optional<std::optional<CompanyBillingInfo>>>();
    auto wake = std::make_shared<QTimer>();
    wake->setSingleShot(true);
    // The read, the answer and the timer go in as parameters, not captures: parameters live in the
    // coroutine's frame, while the lambda object is gone at the end of this statement, with the
    // read possibly still suspended.
    runDetached(
        [](QCoro::Task<std::optional<CompanyBillingInfo>> read,
            std::shared_ptr<std::optional<std::optional<CompanyBillingInfo>>> into,
            std::shared_ptr<QTimer> done) -> QCoro::Task<> {
            *into = co_await read;
            // Restarts the timer at zero, which wakes the waiter without the rest of the 500 ms. A
            // read that throws never gets here, so the waiter then sits out the full time.
            done->start(0);
        }(std::move(reading), answer, wake),
        lcHomeState, "[Home] Billing read failed:");
    // A read that ended without suspending has already left its answer. Starting the timer then
    // would replace its zero delay and cost the auditor 500 ms for nothing.
    if (!answer->has_value()) {
        wake->start(kBillingWait);
        auto woken = qCoro(wake.get(), &QTimer::timeout);
        co_await woken;
    }
    // A timeout, a failed read and an answer without billing info all come out as none; the caller
    // can't tell them apart and doesn't need to.
    co_return answer->value_or(std::nullopt);
}

} // namespace

HomeScreenController::HomeScreenController(
    ProviderContainer& providers, HomePrompts& prompts, QObject* parent)
    : QObject(parent)
    , m_providers(providers)
    , m_prompts(prompts)
    , m_company(m_providers.read(currentCompanyProvider))
{
    m_settingsSubscription = m_providers.hold(settingsProvider, this);
    m_projectsSubscription = m_providers.hold(projectsProvider, this);
    m_teamSubscription = m_providers.hold(cloudAuditsProvider, this);
    auto& settingsNotifier = m_providers.notifier(settingsProvider);
    auto& projectsNotifier = m_providers.notifier(projectsProvider);
    auto& teamNotifier = m_providers.notifier(cloudAuditsProvider);
    // The current states are copied before the connections are made, as changed reports only what
    // comes later. The signals sent by the two updates below reach nobody, since nothing can be
    // connected to an object still being built.
    m_settings = settingsNotifier.state();
    m_projects = projectsNotifier.state();
    m_team = teamNotifier.state();
    updateVisibleProjects();
    updateVisibleTeam();
    connect(&settingsNotifier, &NotifierBase::changed, this,
        [this, &settingsNotifier] { onSettings(settingsNotifier.state()); });
    connect(&projectsNotifier, &NotifierBase::changed, this,
        [this, &projectsNotifier] { takeProjects(projectsNotifier.state()); });
    connect(&teamNotifier, &NotifierBase::changed, this,
        [this, &teamNotifier] { takeTeam(teamNotifier.state()); });

    auto engine = m_providers.read(syncEngineProvider);
    m_syncStatus = engine->status();
    connect(engine.get(), &SyncEngine::statusStream, this, [this](SyncStatus status) {
        // The stream may repeat a status; only a different one is passed on.
        if (status != m_syncStatus) {
            m_syncStatus = status;
            Q_EMIT syncStatusChanged(status);
        }
    });
    connect(m_providers.read(presenceServiceProvider).get(), &PresenceService::collaborationStream, this,
        [this](const CollaborationState& state) { takeOnline(state.onlineUsers); });

    // The settings state of a save is published after the company of that save (SettingsNotifier): each
    // state is seen with its own company, never a new company with the user of the last one.
    if (!m_settings.isLoading) {
        // While the settings are still loading the owner stays unset. The first loaded state in
        // onSettings then only records it and clears no list.
        m_listOwner = liveOwnerOf(*m_company, m_settings);
    }
}

HomeScreenController::~HomeScreenController()
{
    cancelLiveSubscriptions();
    // The search goes with the screen: a list kept for another listener is no search's result. Nothing
    // is published from here any more; the screen that would render it is going.
    if (m_providers.isAlive(projectsProvider)) {
        auto& projects = m_providers.notifier(projectsProvider);
        // Must come before the search is cleared: a state published by that call would otherwise
        // run takeProjects in the middle of destruction.
        disconnect(&projects, nullptr, this, nullptr);
        if (!m_searchQuery.isEmpty()) {
            projects.setSearchQuery(QString());
        }
    }
}

bool HomeScreenController::companyInvalid() const
{
    return m_settings.settings && m_settings.settings->companyInvalid;
}

bool HomeScreenController::isBlocked() const
{
    return !signedIn() || companyInvalid();
}

std::optional<LockReason> HomeScreenController::lockReason() const
{
    // With no visible audit there is nothing to show as locked, so a blocked but empty screen
    // gives no reason.
    if (!isBlocked() || m_visibleProjects.isEmpty()) {
        return std::nullopt;
    }
    // An invalid company wins over a missing sign-in when both hold.
    return companyInvalid() ? LockReason::companyInvalid : LockReason::disconnected;
}

std::optional<AuditVisibility::StatusCounts> HomeScreenController::ownCounts() const
{
    // None when the state has neither group counts nor left-out audits.
    if (!m_projects.groupCounts && m_projects.leftOut.isEmpty()) {
        return std::nullopt;
    }
    return AuditVisibility::ownStatusCounts(m_projects, m_visibleProjects, m_settings);
}

bool HomeScreenController::isListed(const LastOpenedAudit& remembered) const
{
    // The two kinds are looked up only in their own list, so an own audit that happens to have the
    // same id doesn't stand in for a team audit.
    if (remembered.isCloud) {
        return std::any_of(m_visibleTeam.begin(), m_visibleTeam.end(),
            [&](const CloudAudit& audit) { return audit.id == remembered.id; });
    }
    const auto isRemembered = [&](const Project& project) { return project.id == remembered.id; };
    if (std::any_of(m_visibleProjects.begin(), m_visibleProjects.end(), isRemembered)) {
        return true;
    }
    // Not among the newest audits read first: read with them, so the card does not wait for the rest.
    const QList<Project> alsoRead = AuditVisibility::visibleProjects(m_projects.alsoRead, m_settings);
    return std::any_of(alsoRead.begin(), alsoRead.end(), isRemembered);
}

void HomeScreenController::takeProjects(const ProjectsState& state)
{
    // Every audit held was visible, and the new list came from it by a few audits: whether all of it
    // still is asks those few, not every audit of a list of thousands.
    const bool follows = !state.changes.isEmpty() && state.revision == m_projects.revision + 1
        && m_visibleProjects.isSharedWith(m_projects.projects);
    m_projects = state;
    QList<Project> changed;
    for (const ProjectsChange& change : std::as_const(m_projects.changes)) {
        // A change whose position is no index in the new list has no audit to check.
        if (change.after >= 0 && change.after < m_projects.projects.size()) {
            changed.append(m_projects.projects.at(change.after));
        }
    }
    // If 3 audits changed and the filter keeps 2, one of them must now be hidden and the whole
    // list is filtered. If it keeps all 3, or there were none to check, the full list is also the
    // visible one.
    if (follows && AuditVisibility::visibleProjects(changed, m_settings).size() == changed.size()) {
        // A list published as a change of the one before differs from it.
        showVisibleProjects(m_projects.projects);
    } else {
        updateVisibleProjects();
    }
    // Sent for every state, even when the visible list stayed the same, and after it, so a
    // listener already finds the new visible audits.
    Q_EMIT projectsChanged(m_projects);
}

void HomeScreenController::takeTeam(const TeamAuditsState& state)
{
    m_team = state;
    updateVisibleTeam();
    Q_EMIT teamChanged(m_team);
}

void HomeScreenController::takeOnline(const QList<Collaborator>& online)
{
    if (online == m_online) {
        return;
    }
    m_online = online;
    // Before the signal, so that a listener asking for the count gets the one that belongs to the
    // new list.
    updateOthersOnline();
    Q_EMIT onlineCollaboratorsChanged(m_online);
}

void HomeScreenController::updateVisibleProjects()
{
    QList<Project> visible = AuditVisibility::visibleProjects(m_projects.projects, m_settings);
    // An equal list keeps its old storage, which is then not shared with the new full list; the
    // next takeProjects may therefore filter everything again, with the same result.
    if (visible == m_visibleProjects) {
        return;
    }
    showVisibleProjects(std::move(visible));
}

void HomeScreenController::showVisibleProjects(QList<Project> visible)
{
    m_visibleProjects = std::move(visible);
    // The grouped lists exist only after the first call of lists(). They are updated before the
    // signal, so a listener reading them sees the same audits as the signal brings.
    if (m_lists) {
        m_lists->setOwn(m_visibleProjects, m_projects);
    }
    Q_EMIT visibleProjectsChanged(m_visibleProjects);
}

void HomeScreenController::updateVisibleTeam()
{
    QList<CloudAudit> visible = AuditVisibility::visibleCloudAudits(m_team.audits, m_settings);
    // The live audits below are picked from the visible ones alone, so an equal visible list needs
    // no new pick.
    if (visible == m_visibleTeam) {
        return;
    }
    m_visibleTeam = std::move(visible);
    if (m_lists) {
        m_lists->setTeam(m_visibleTeam);
    }
    Q_EMIT visibleTeamAuditsChanged(m_visibleTeam);
    QList<CloudAudit> live;
    for (const CloudAudit& audit : std::as_const(m_visibleTeam)) {
        // Both are needed: a running session that the team may not edit doesn't count as live
        // here.
        if (audit.isCollaborationActive && audit.allowTeamEditing) {
            live.append(audit);
        }
    }
    if (live != m_liveAudits) {
        m_liveAudits = std::move(live);
        Q_EMIT liveAuditsChanged(m_liveAudits);
    }
}

// The count depends on the online list and on this device's id, so takeOnline and onSettings both
// call this.
void HomeScreenController::updateOthersOnline()
{
    const std::optional<QString> ownDevice
        = m_settings.settings ? std::optional(m_settings.settings->deviceId) : std::nullopt;
    const int others = otherUsersOnlineCount(m_online, ownDevice);
    if (others != m_othersOnline) {
        m_othersOnline = others;
        Q_EMIT othersOnlineChanged(others);
    }
}

bool HomeScreenController::continueCardDismissed() const
{
    return m_providers.read(lastOpenedAuditStoreProvider)->continueCardDismissed();
}

void HomeScreenController::setSearchQuery(const QString& typed)
{
    const QString query = typed.trimmed();
    // Compared after trimming: typing a space after "pump" neither filters again nor sends a
    // signal.
    if (query == m_searchQuery) {
        return;
    }
    m_searchQuery = query;
    // Before the lists are filtered: a list still being read would say "No results" for audits it holds.
    m_providers.notifier(projectsProvider).setSearchQuery(query);
    if (m_lists) {
        m_lists->setQuery(query);
    }
    Q_EMIT listStateChanged();
}

// Built on first use from what the controller holds at that moment. From then on setSearchQuery,
// showVisibleProjects and updateVisibleTeam pass their changes on, which is why each of them
// checks whether the lists exist.
HomeAuditLists& HomeScreenController::lists()
{
    if (!m_lists) {
        m_lists = std::make_unique<HomeAuditLists>();
        m_lists->setQuery(m_searchQuery);
        m_lists->setOwn(m_visibleProjects, m_projects);
        m_lists->setTeam(m_visibleTeam);
    }
    return *m_lists;
}

bool HomeScreenController::isCollapsed(StatusGroup group) const
{
    return group == StatusGroup::inProgress ? m_inProgressCollapsed : m_completedCollapsed;
}

void HomeScreenController::toggleStatusGroup(StatusGroup group)
{
    bool& flag = group == StatusGroup::inProgress ? m_inProgressCollapsed : m_completedCollapsed;
    flag = !flag;
    Q_EMIT listStateChanged();
}

void HomeScreenController::toggleCreatorGroup(const QString& creator)
{
    // Which creators are collapsed is kept by the team notifier, not here, so no listStateChanged
    // is sent.
    m_providers.notifier(cloudAuditsProvider).toggleGroupCollapsed(creator);
}

void HomeScreenController::firstFrame()
{
    if (m_firstFrameDone) {
        return;
    }
    // From now on onSettings may start the live side as well; before the first frame it never
    // does.
    m_firstFrameDone = true;
    // Still loading: the settings listener starts it when the signed-in settings arrive.
    if (!m_liveStarted && !m_settings.isLoading && signedIn()) {
        runDetached(initLive(), lcHomeState, "[Home] Live start failed:");
    }
    const auto remembered = m_providers.read(lastOpenedAuditStoreProvider)->read();
    if (remembered) {
        m_lastOpened = remembered;
        Q_EMIT lastOpenedChanged();
    }
}

void HomeScreenController::listsPainted()
{
    m_providers.notifier(projectsProvider).newestPainted();
}

void HomeScreenController::onSettings(const SettingsState& state)
{
    // The visible lists and the online count are all worked out with the new settings before
    // settingsChanged is sent, so its listeners don't meet new settings beside old lists.
    m_settings = state;
    updateVisibleProjects();
    updateVisibleTeam();
    updateOthersOnline();
    Q_EMIT settingsChanged(m_settings);
    if (!state.isLoading) {
        const QString owner = liveOwnerOf(*m_company, state);
        // Whether or not the live side runs: a list refreshed by hand is as much the old company's.
        if (m_listOwner && *m_listOwner != owner) {
            // The audits of the former owner must not stay on screen for the new one. An unset
            // owner means these are the first loaded settings, with nothing to clear.
            m_providers.notifier(cloudAuditsProvider).clear();
        }
        m_listOwner = owner;
    }
    // Signed out, or in to another company or as another user: presence and the team feed have left
    // the one they served, and the next signed-in settings start them again.
    if (m_liveStarted && !state.isLoading && (!signedIn() || liveOwnerOf(*m_company, state) != m_liveOwner)) {
        cancelLiveSubscriptions();
        // Outdates a start that is still waiting: one begun at generation 4 finds 5 when it
        // resumes and returns without connecting anything.
        ++m_liveGeneration;
        setLiveStarted(false);
    }
    // Also after a login through the banner or a failed start: the first signed-in settings start it.
    if (m_firstFrameDone && !state.isLoading && signedIn() && !m_liveStarted) {
        runDetached(initLive(), lcHomeState, "[Home] Live start failed:");
    }
}

bool HomeScreenController::signedIn() const
{
    return m_company && m_company->isConfigured();
}

void HomeScreenController::setLiveStarted(bool started)
{
    if (m_liveStarted != started) {
        m_liveStarted = started;
        Q_EMIT liveStartedChanged(started);
    }
}

// Starts presence, then the team feed, then the access changes, and last fetches the first team
// list. Presence or the feed failing, or an exception while still current, undoes the start so
// that a later call can try again.
QCoro::Task<> HomeScreenController::initLive()
{
    if (m_liveStarted) {
        co_return;
    }
    // Set before the first wait, so a second call arriving meanwhile returns at once. It is also
    // what onSettings looks at to end a start that is still under way.
    setLiveStarted(true);
    QPointer<HomeScreenController> self(this);
    // One copy serves the whole start: the owner recorded here and the user id subscribed below
    // belong to the same settings, whatever arrives during the waits.
    const SettingsState settings = m_providers.read(settingsProvider);
    m_liveOwner = liveOwnerOf(*m_company, settings);
    const int generation = m_liveGeneration;
    // The pointer is tested first, because the generation is a member and can't be read once the
    // controller is gone.
    auto stillCurrent = [&self, this, generation] { return self && m_liveGeneration == generation; };
    auto live = m_providers.read(liveSyncProvider);
    auto presence = m_providers.read(presenceServiceProvider);
    const auto failed = [](const QString& why) {
        qCWarning(lcHomeState).noquote() << "[Home] Starting presence and the team feed failed:" << why;
    };
    // Tried again with the next signed-in settings rather than never in this run.
    const auto giveUp = [this] {
        cancelLiveSubscriptions();
        setLiveStarted(false);
    };
    try {
        auto starting = presence->start();
        const Result<std::monostate> started = co_await starting;
        // An outdated start leaves without giveUp: the started flag and the connections may by now
        // belong to a newer start, which giveUp would tear down.
        if (!stillCurrent()) {
            co_return;
        }
        if (!started) {
            failed(started.error().toString());
            giveUp();
            co_return;
        }
        auto feed = live->startTeamAudits();
        const Result<std::monostate> feeding = co_await feed;
        if (!stillCurrent()) {
            co_return;
        }
        if (!feeding) {
            failed(feeding.error().toString());
            giveUp();
            co_return;
        }
        m_teamAuditsSubscription = connect(live.get(), &LiveSyncService::teamAuditsStream, this,
            [this](const QList<CloudAudit>& audits) { onTeamAuditsChanged(audits); });
        // Without a company user id there is nobody to subscribe for, and the start goes on
        // without following the allowed projects.
        if (settings.settings && settings.settings->companyUserId) {
            auto access = presence->subscribeAccessChanges(*settings.settings->companyUserId);
            co_await access;
            if (!stillCurrent()) {
                co_return;
            }
            m_keptSubscriptions.push_back(
                connect(presence.get(), &PresenceService::accessibleProjectIdsStream, this,
                    [this](const QSet<QString>& ids) { onAllowedProjectsChanged(ids); }));
        }
        // Picks up what the feed received before the connection above was made, as the stream
        // doesn't bring that again. If it holds nothing, the notifier loads the audits itself.
        const QList<CloudAudit> current = live->teamAudits();
        if (!current.isEmpty()) {
            m_providers.notifier(cloudAuditsProvider).applyCloudAudits(current);
        } else {
            auto loading = m_providers.notifier(cloudAuditsProvider).load();
            co_await loading;
        }
    } catch (const std::exception& error) {
        failed(QString::fromUtf8(error.what()));
        if (!stillCurrent()) {
            co_return;
        }
        giveUp();
    }
}

void HomeScreenController::onTeamAuditsChanged(const QList<CloudAudit>& audits)
{
    // The list comes back through the notifier's changed signal to takeTeam, so feed and manual
    // reload take the same path to the screen.
    m_providers.notifier(cloudAuditsProvider).applyCloudAudits(audits);
}

void HomeScreenController::onAllowedProjectsChanged(const QSet<QString>& ids)
{
    runDetached(m_providers.notifier(settingsProvider).updateAllowedProjectIds(ids), lcHomeState,
        "[Home] Saving the allowed projects failed:");
    runDetached(m_providers.notifier(projectsProvider).reload(), lcHomeState, "[Home] Reload failed:");
}

void HomeScreenController::cancelLiveSubscriptions()
{
    // Cuts only the connections made by initLive; sync status and online users, connected in the
    // constructor, go on. Disconnecting one that was never made or is already cut does nothing, so
    // this may be called at any time.
    disconnect(m_teamAuditsSubscription);
    for (const QMetaObject::Connection& connection : m_keptSubscriptions) {
        disconnect(connection);
    }
    m_keptSubscriptions.clear();
}

QCoro::Task<> HomeScreenController::refresh()
{
    // Both loads are begun before the first wait and run side by side; the refresh ends when the
    // slower one has.
    auto projects = m_providers.notifier(projectsProvider).reload();
    auto team = m_providers.notifier(cloudAuditsProvider).load();
    co_await projects;
    co_await team;
}

void HomeScreenController::settingsClosed(bool reloadProjects)
{
    if (reloadProjects) {
        runDetached(m_providers.notifier(projectsProvider).reload(), lcHomeState, "[Home] Reload failed:");
    }
    runDetached(
        m_providers.notifier(settingsProvider).reload(), lcHomeState, "[Home] Settings reload failed:");
    // Returns at once if the live side is already running.
    runDetached(initLive(), lcHomeState, "[Home] Live start failed:");
}

void HomeScreenController::auditOpening(const QString& id, bool isCloud, const QString& name)
{
    auto store = m_providers.read(lastOpenedAuditStoreProvider);
    // Opened by another way than the card: the card has done its job.
    if (m_lastOpened && m_lastOpened->id == id && m_lastOpened->isCloud == isCloud) {
        store->setContinueCardDismissed();
    }
    const LastOpenedAudit opened{id, name, isCloud};
    store->save(opened);
    m_lastOpened = opened;
    Q_EMIT lastOpenedChanged();
}

void HomeScreenController::auditClosed(bool isCloud)
{
    runDetached(m_providers.notifier(projectsProvider).reload(), lcHomeState, "[Home] Reload failed:");
    if (isCloud) {
        runDetached(
            m_providers.notifier(cloudAuditsProvider).load(), lcHomeState, "[Home] Team reload failed:");
    }
    // The remembered audit was set in auditOpening and hasn't changed; the signal only makes
    // listeners look at it again.
    Q_EMIT lastOpenedChanged();
}

void HomeScreenController::dismissContinueCard()
{
    auto store = m_providers.read(lastOpenedAuditStoreProvider);
    store->clear();
    store->setContinueCardDismissed();
    m_lastOpened.reset();
    Q_EMIT lastOpenedChanged();
}

LivePause HomeScreenController::pauseLive()
{
    return LivePause(m_providers.read(liveSyncProvider));
}

QCoro::Task<> HomeScreenController::createAudit()
{
    // A second press while the first flow still waits on billing, a question or the form does
    // nothing.
    if (m_creatingAudit) {
        co_return;
    }
    QPointer<HomeScreenController> self(this);
    m_creatingAudit = true;
    // Clears the flag on every way out, exceptions included. It holds the QPointer because the
    // controller may be destroyed while the flow waits.
    const auto done = qScopeGuard([self] {
        if (self) {
            self->m_creatingAudit = false;
        }
    });
    // The whole flow, billing read and form included, sees no live change under it.
    LivePause pause(m_providers.read(liveSyncProvider));
    SettingsState settings = m_providers.read(settingsProvider);
    if (settings.isLoading) {
        // Read before the company is known, the billing check would be skipped.
        auto loading = m_providers.notifier(settingsProvider).load();
        co_await loading;
        if (!self) {
            co_return;
        }
        settings = m_providers.read(settingsProvider);
    }
    // The demo company has no id of a cloud company, and no bill.
    const std::optional<QString> companyId = m_company ? m_company->companyId() : std::nullopt;
    if (companyId) {
        auto reading
            = billingWithin(m_providers.read(projectRepositoryProvider)->fetchCompanyBillingInfo(*companyId));
        const std::optional<CompanyBillingInfo> billing = co_await reading;
        if (!self) {
            co_return;
        }
        // No billing answer leads straight to the form. Declining the overage ends the flow before
        // the form opens.
        if (billing && billing->isPrepaidExhausted()) {
            auto asking = m_prompts.confirmOverage(billing->auditRate);
            const bool proceed = co_await asking;
            if (!self || !proceed) {
                co_return;
            }
        }
    }
    // The form calls this to store what was entered, and the returned value tells it whether that
    // worked. The form may still be open when the controller has gone, so the pointer is checked
    // on each call.
    auto form = m_prompts.newAuditForm([self](Project audit) -> QCoro::Task<bool> {
        if (!self) {
            // This callback is no coroutine itself but returns one, so the refusal has to be
            // wrapped in a task. The inner lambda captures nothing and can therefore be dropped
            // while its task lives on.
            return []() -> QCoro::Task<bool> { co_return false; }();
        }
        return self->storeNewAudit(std::move(audit));
    });
    co_await form;
}

QCoro::Task<bool> HomeScreenController::storeNewAudit(Project audit)
{
    QPointer<HomeScreenController> self(this);
    // Copied before the wait, so the message below fits the account under which the audit was
    // tried, even if the settings change meanwhile.
    const SettingsState settings = m_providers.read(settingsProvider);
    try {
        auto creating = m_providers.notifier(projectsProvider).createProject(std::move(audit));
        co_await creating;
        co_return true;
    } catch (const std::exception& error) {
        qCWarning(lcHomeState) << "[Home] New audit refused:" << error.what();
    }
    if (self) {
        // Said plainly, and the form stays open, so nothing typed is lost.
        m_prompts.showMessage(settings.settings && settings.settings->userName
                ? QStringLiteral("The audit could not be saved. Please try again.")
                : QStringLiteral("Sign in with a company account before creating an audit."));
    }
    co_return false;
}

QCoro::Task<> HomeScreenController::confirmDeleteAudit(Project audit)
{
    QPointer<HomeScreenController> self(this);
    bool confirmed = false;
    {
        // The braces end the pause with the answer; the deletion itself runs outside it.
        LivePause pause(m_providers.read(liveSyncProvider));
        auto asking = m_prompts.confirmDelete(audit);
        confirmed = co_await asking;
    }
    if (!confirmed || !self) {
        co_return;
    }
    try {
        auto deleting = m_providers.notifier(projectsProvider).deleteProject(audit.id);
        co_await deleting;
        // Success leaves here, so everything after the try block runs only when the deletion
        // threw.
        co_return;
    } catch (const std::exception& error) {
        qCWarning(lcHomeState) << "[Home] Deleting the audit failed:" << error.what();
    }
    // The dialog has closed as if it were done: the audit still listed would be the only sign.
    if (self) {
        m_prompts.showFailure(QStringLiteral("The audit could not be deleted. Please try again."));
    }
}

QCoro::Task<> HomeScreenController::startCollaboration(Project audit)
{
    QPointer<HomeScreenController> self(this);
    auto starting = m_providers.notifier(projectsProvider).startCollaboration(audit.id);
    const bool started = co_await starting;
    if (!self) {
        co_return;
    }
    // The notifier reports a failed start by returning false, and sessionStarted is shown only for
    // a session that really began.
    if (!started) {
        m_prompts.showMessage(
            QStringLiteral("Could not start the live session. Check the connection and try again."));
        co_return;
    }
    auto telling = m_prompts.sessionStarted(audit);
    co_await telling;
}

QCoro::Task<> HomeScreenController::confirmEndCollaboration(Project audit)
{
    QPointer<HomeScreenController> self(this);
    auto asking = m_prompts.confirmEndSession(audit);
    const bool end = co_await asking;
    if (self && end) {
        auto ending = m_providers.notifier(projectsProvider).endCollaboration(audit.id);
        // Any text returned is the reason the session could not be ended and is shown as it is;
        // none means it ended, and the user is told nothing further.
        const std::optional<QString> failure = co_await ending;
        if (self && failure)
            m_prompts.showFailure(*failure);
    }
}
