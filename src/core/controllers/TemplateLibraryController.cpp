/*
 * Runs the template library of one audit: it joins the company's local and cloud templates into
 * one state, derives the two tabs and their rows from it, and carries out delete, save-locally and
 * upload. Data comes in through loadLibrary, which reads the settings and passes them to
 * configure; configure joins the change channel and then calls refresh. Later channel signals
 * restart a timer that calls refresh again. Actions check rights and input first, then change a
 * store, and pass through finish, which refreshes before the result goes back. The coroutines
 * share m_state, so a resumed one must expect it to have changed meanwhile.
 */
#include "core/controllers/TemplateLibraryController.h"

#include <QLoggingCategory>

#include <exception>

#include "core/database/DatabaseService.h"
#include "core/database/LocalStep.h"
#include "core/records/TemplateLibraryCards.h"
#include "core/repositories/TemplateRepository.h"
#include "core/services/CoreProviders.h"
#include "core/services/TemplateLibraryChannel.h"
#include "core/settings/CurrentCompany.h"
#include "core/settings/SettingsStore.h"
#include "core/tasks/Detached.h"
#include "model/RecordId.h"
#include "model/RowError.h"
#include "model/TemplateData.h"

Q_LOGGING_CATEGORY(lcTemplateLibrary, "vorda.state.templatelibrary")

namespace {

using Outcome = TemplateActionResult::Outcome;

// Carries no error, which is how a caller tells a missing right or setting from a store that
// broke.
TemplateActionResult refused()
{
    return {Outcome::refused, std::nullopt};
}

TemplateActionResult failed(Error error)
{
    return {Outcome::failed, std::move(error)};
}

// A failure of this device (database, unreadable data, no company): not the table service's.
TemplateActionResult failedHere(const QString& message)
{
    // Only the message is filled in; the other fields keep their empty values.
    return failed(Error{{}, message, {}});
}

// An accepted reply becomes a default result, whose outcome is done, so acted() is true for it;
// otherwise the reply's error is passed on as it came.
TemplateActionResult fromReply(const CloudReply& reply)
{
    return reply.ok() ? TemplateActionResult{} : failed(reply.error());
}

// Takes the channel by value: the coroutine's own share keeps it alive until the unsubscribe has
// finished, even when the controller is destroyed first.
QCoro::Task<> leave(std::shared_ptr<TemplateLibraryChannel> channel)
{
    QCoro::Task<> leaving = channel->unsubscribe();
    co_await leaving;
}

const QString kNoCompany = QStringLiteral("No company is signed in on this device.");

} // namespace

bool TemplateActionResult::isSessionExpired() const
{
    // Both the kind and the code must match, so the same code in an error of another kind does not
    // count, and a result without an error gives false.
    return error && error->kind == Error::Kind::Rest && error->code == QLatin1String("42501");
}

const ProviderFamily<std::shared_ptr<TemplateLibraryController>, TemplateLibraryArgs>
    templateLibraryControllerProvider(QStringLiteral("templateLibraryControllerProvider"),
        ProviderLifetime::AutoDispose, [](Ref& ref, const TemplateLibraryArgs& args) {
            TemplateLibraryController::Dependencies deps;
            deps.database = ref.read(localDbProvider);
            deps.templates = ref.watch(templateRepositoryProvider);
            deps.settings = ref.watch(settingsStoreProvider);
            deps.company = ref.read(currentCompanyProvider);
            deps.channel = ref.read(templateLibraryChannelFactoryProvider)();
            auto controller = std::make_shared<TemplateLibraryController>(args.projectId, std::move(deps));
            // The callback owns a share of the controller, so the controller lives at least as
            // long as the callback is kept. The destructor calls dispose again, which then does
            // nothing.
            ref.onDispose([controller] { controller->dispose(); });
            return controller;
        });

TemplateLibraryController::TemplateLibraryController(QString projectId, Dependencies dependencies)
    : TemplateLibraryController(std::move(projectId), std::move(dependencies), Options{})
{ }

TemplateLibraryController::TemplateLibraryController(
    QString projectId, Dependencies dependencies, Options options)
    : m_projectId(std::move(projectId))
    , m_deps(std::move(dependencies))
    , m_options(options)
{
    // Single shot, because scheduleRefresh restarts the timer on each call. With the default 350
    // ms, changes at 0, 100 and 300 ms give one refresh at 650 ms.
    m_refreshTimer.setSingleShot(true);
    m_refreshTimer.setInterval(m_options.refreshDelay);
    connect(&m_refreshTimer, &QTimer::timeout, this, [this] {
        runDetached(refresh(), lcTemplateLibrary, "[TemplateLibrary] Refresh after a change failed:");
    });
    // The channel may be absent; the library then works without live updates and is read again
    // only by explicit calls and after actions.
    if (m_deps.channel)
        connect(m_deps.channel.get(), &TemplateLibraryChannel::templatesChanged, this,
            &TemplateLibraryController::onTemplatesChanged);
}

TemplateLibraryController::~TemplateLibraryController()
{
    dispose();
}

void TemplateLibraryController::dispose()
{
    if (m_disposed)
        return;
    // Set before anything else, so that a second call returns early and scheduleRefresh can no
    // longer start the timer.
    m_disposed = true;
    m_refreshTimer.stop();
    if (m_deps.channel) {
        // Cuts only the channel's signals to this object; listeners of stateChanged stay
        // connected.
        disconnect(m_deps.channel.get(), nullptr, this, nullptr);
        runDetached(
            leave(m_deps.channel), lcTemplateLibrary, "[TemplateLibrary] Leaving the channel failed:");
    }
}

void TemplateLibraryController::updateState(TemplateLibraryState state)
{
    // The order matters: the state is stored first, tabs are built from it, rows from the tabs,
    // and the signal comes last. A listener that calls state(), tab() or rows() in its slot thus
    // finds all three in step.
    m_state = std::move(state);
    for (const TemplateKind kind : {TemplateKind::fixture, TemplateKind::pole}) {
        m_tabs[index(kind)] = templateTab(m_state, kind);
        m_rows[index(kind)].setRows(templateRows(m_tabs[index(kind)]));
    }
    Q_EMIT stateChanged(m_state);
}

std::optional<CloudScope> TemplateLibraryController::cloudScope() const
{
    return m_deps.company ? m_deps.company->scope() : std::nullopt;
}

bool TemplateLibraryController::isDemoDevice() const
{
    // The demo company has no cloud tables: demo mode opens no channel, as it sends nothing.
    return m_deps.company && m_deps.company->isDemo();
}

QCoro::Task<Result<TemplateLibraryState>> TemplateLibraryController::loadLibrary()
{
    // Without a settings store the defaults are used; a failed load ends here, before the channel
    // is joined or the state touched.
    const Result<AppSettings> loaded
        = localStep("read", [this] { return m_deps.settings ? m_deps.settings->load() : AppSettings{}; });
    if (!loaded)
        co_return loaded.error();
    const AppSettings& settings = loaded.value();
    // Schema and configured flag come from the current company, not from the settings just read.
    const std::optional<QString> schema = m_deps.company ? m_deps.company->schema() : std::nullopt;
    const bool configured = m_deps.company && m_deps.company->isConfigured();
    QCoro::Task<Result<TemplateLibraryState>> configuring = configure(schema, settings.companyUserId,
        settings.deviceTag(), settings.isCompanyAdmin, configured, settings.userName);
    co_return co_await configuring;
}

QCoro::Task<Result<TemplateLibraryState>> TemplateLibraryController::configure(std::optional<QString> schema,
    std::optional<QString> companyUserId, std::optional<QString> deviceTag, bool isCompanyAdmin,
    bool cloudEnabled, std::optional<QString> userName)
{
    // QCoro tasks start running when called, so this share is taken before the first suspension
    // and keeps the controller alive across the awaits. It is null when no shared_ptr owns the
    // controller; the caller must then keep it alive.
    const auto keep = weak_from_this().lock();
    // These fields are written straight into the state without a signal; listeners see them with
    // the first state that refresh publishes.
    m_state.companyUserId = std::move(companyUserId);
    m_state.deviceTag = std::move(deviceTag);
    m_state.isCompanyAdmin = isCompanyAdmin;
    m_state.cloudEnabled = cloudEnabled;
    m_state.userName = std::move(userName);
    if (cloudEnabled && schema && !schema->isEmpty() && !isDemoDevice()) {
        QCoro::Task<> subscribing = subscribeTemplateChanges(*schema);
        co_await subscribing;
        // Left while the channel joined: the device this would read may be gone with the screen.
        if (m_disposed)
            co_return m_state;
    }
    // Reading comes after joining, so a change reported while the read runs schedules another
    // refresh instead of being missed.
    QCoro::Task<Result<TemplateLibraryState>> refreshing = refresh();
    co_return co_await refreshing;
}

QCoro::Task<> TemplateLibraryController::subscribeTemplateChanges(QString schema)
{
    if (!m_deps.channel || m_disposed)
        co_return;
    const std::shared_ptr<TemplateLibraryChannel> channel = m_deps.channel;
    QCoro::Task<> subscribing = channel->subscribe(std::move(schema));
    co_await subscribing;
}

void TemplateLibraryController::scheduleRefresh()
{
    if (m_disposed)
        return;
    m_refreshTimer.start();
}

bool TemplateLibraryController::canModifyTemplate(const QJsonObject& cloudRow) const
{
    // Ownership is judged by the company user id that configure stored, not by the admin flag that
    // deleteTemplate asks for.
    return isOwnTemplate(cloudRow, m_state.companyUserId);
}

QCoro::Task<std::optional<QList<QJsonObject>>> TemplateLibraryController::fetchCloudTemplates(
    TemplateKind kind, CloudScope scope)
{
    // An empty list here counts as a successful read. No value at all means the read failed, and
    // refresh treats the two differently.
    if (!m_deps.templates)
        co_return QList<QJsonObject>();
    const std::shared_ptr<TemplateRepository> templates = m_deps.templates;
    QCoro::Task<std::optional<QList<QJsonObject>>> reading
        = templates->readCloudTemplates(std::move(scope), cloudTemplateTable(kind));
    co_return co_await reading;
}

QCoro::Task<Result<TemplateLibraryState>> TemplateLibraryController::refresh()
{
    const auto keep = weak_from_this().lock();
    // Starts from a copy, so the lists shown before stay in place while loading.
    TemplateLibraryState loading = m_state;
    loading.isLoading = true;
    updateState(std::move(loading));

    QList<QVariantMap> localFixtures;
    QList<QVariantMap> localPoles;
    // Both local lists are read before either is used: if the second read throws, the first is
    // dropped too and the cloud is not asked.
    try {
        localFixtures = m_deps.database->fixtureTemplatesOfProject(m_projectId);
        localPoles = m_deps.database->poleTemplatesOfProject(m_projectId);
    } catch (const std::exception& error) {
        // Lists once shown stay as they were rather than a loading view that never ends. Before any
        // read succeeded there is nothing true to show: empty lists would say the audit has no templates.
        if (m_hasLoaded) {
            TemplateLibraryState stopped = m_state;
            stopped.isLoading = false;
            updateState(std::move(stopped));
        }
        co_return localFailure("read", error);
    }
    // Starts as present but empty, so with the cloud off or no scope the cloud lists end up empty
    // and cloudFailed stays false. Only a failed read leaves no value.
    std::optional<QList<QJsonObject>> cloudFixtures = QList<QJsonObject>();
    std::optional<QList<QJsonObject>> cloudPoles = QList<QJsonObject>();
    // Taken once, so both cloud reads and their fallbacks are for the same company even if the
    // device's company changes during an await.
    const std::optional<CloudScope> scope = m_state.cloudEnabled ? cloudScope() : std::nullopt;
    // What a failed read leaves on screen, by this screen or a picker: the company's templates last read.
    // They were not deleted, only not reached.
    const auto lastRead = [&](TemplateKind kind) {
        return m_deps.templates && scope
            ? m_deps.templates->lastCloudTemplates(*scope, cloudTemplateTable(kind))
            : QList<QJsonObject>();
    };
    if (m_state.cloudEnabled) {
        if (scope) {
            // The device's templates are on screen before the cloud answers; the company's show what was
            // last read until then.
            TemplateLibraryState local = m_state;
            // Copied, not moved: the same lists are needed again for the final state below.
            local.localFixtureTemplates = localFixtures;
            local.localPoleTemplates = localPoles;
            local.cloudFixtureTemplates = lastRead(TemplateKind::fixture);
            local.cloudPoleTemplates = lastRead(TemplateKind::pole);
            local.isLoading = false;
            local.isLoadingCloud = true;
            updateState(std::move(local));
            QCoro::Task<std::optional<QList<QJsonObject>>> fixtures
                = fetchCloudTemplates(TemplateKind::fixture, *scope);
            // The pole read starts only after the fixture read has answered; a failed fixture read
            // does not stop it.
            cloudFixtures = co_await fixtures;
            QCoro::Task<std::optional<QList<QJsonObject>>> poles
                = fetchCloudTemplates(TemplateKind::pole, *scope);
            cloudPoles = co_await poles;
        }
    }
    // The flags are the latest ones: configure may have run while the cloud answered.
    TemplateLibraryState next = m_state;
    next.localFixtureTemplates = std::move(localFixtures);
    next.localPoleTemplates = std::move(localPoles);
    // Each kind falls back on its own. If fixtures return 3 rows and poles fail, the 3 new rows
    // are shown beside the poles last read, and cloudFailed is true.
    next.cloudFixtureTemplates = cloudFixtures ? std::move(*cloudFixtures) : lastRead(TemplateKind::fixture);
    next.cloudPoleTemplates = cloudPoles ? std::move(*cloudPoles) : lastRead(TemplateKind::pole);
    // Still correct after the moves above: moving the list out of an optional leaves the optional
    // holding a value.
    next.cloudFailed = !cloudFixtures || !cloudPoles;
    next.isLoading = false;
    next.isLoadingCloud = false;
    // Set even when the cloud failed, since the local lists were read. From now on a failing local
    // read ends the loading view.
    m_hasLoaded = true;
    updateState(next);
    co_return next;
}

// Refreshes after failed actions as well, so the lists show what the stores hold now. A failing
// refresh is only logged: the caller gets the action's own result, unchanged.
QCoro::Task<TemplateActionResult> TemplateLibraryController::finish(TemplateActionResult result)
{
    QCoro::Task<Result<TemplateLibraryState>> refreshing = refresh();
    const Result<TemplateLibraryState> refreshed = co_await refreshing;
    if (!refreshed)
        qCWarning(lcTemplateLibrary).noquote()
            << "[TemplateLibrary] Refresh after an action failed:" << refreshed.error().message;
    co_return result;
}

QCoro::Task<TemplateActionResult> TemplateLibraryController::deleteTemplate(
    TemplateKind kind, QString templateId, bool isCloud)
{
    const auto keep = weak_from_this().lock();
    // Only global templates need the admin right; local ones may be deleted by whoever uses the
    // device.
    if (isCloud && !m_state.isCompanyAdmin)
        co_return refused();
    TemplateActionResult result;
    if (!isCloud) {
        try {
            if (kind == TemplateKind::pole)
                m_deps.templates->deleteLocalPoleTemplate(templateId);
            else
                m_deps.templates->deleteLocalFixtureTemplate(templateId);
        } catch (const std::exception& error) {
            // The failure is kept rather than returned, so that the refresh in finish still runs.
            result = failedHere(QString::fromUtf8(error.what()));
        }
    } else if (const std::optional<CloudScope> scope = cloudScope()) {
        // A local share keeps the repository alive until the reply is in.
        const std::shared_ptr<TemplateRepository> templates = m_deps.templates;
        QCoro::Task<CloudReply> deleting = kind == TemplateKind::pole
            ? templates->deleteCloudPoleTemplate(*scope, templateId)
            : templates->deleteCloudFixtureTemplate(*scope, templateId);
        const CloudReply reply = co_await deleting;
        result = fromReply(reply);
    } else {
        // Nothing was deleted, so saying so is the only honest answer.
        result = failedHere(kNoCompany);
    }
    QCoro::Task<TemplateActionResult> finishing = finish(std::move(result));
    co_return co_await finishing;
}

QCoro::Task<TemplateActionResult> TemplateLibraryController::saveCloudTemplateLocally(
    TemplateKind kind, QJsonObject cloudRow)
{
    const auto keep = weak_from_this().lock();
    if (!canModifyTemplate(cloudRow))
        co_return refused();
    const std::optional<CloudScope> scope = cloudScope();
    if (!scope)
        co_return refused();
    const QJsonValue name = cloudRow.value(QStringLiteral("name"));
    const QJsonValue data = cloudRow.value(cloudTemplateDataKey(kind));
    // A missing key yields an undefined value, which is not a string, so it is caught here too.
    if (!name.isString() || !data.isString())
        co_return failedHere(QStringLiteral("The template has no name or no data."));
    try {
        // Read through the record's own reader before any of it is stored on this device.
        if (kind == TemplateKind::pole)
            poleFromTemplateData(data.toString());
        else
            fixtureFromTemplateData(data.toString());
    } catch (const RowError& error) {
        // Returns without finish: no store has been touched, so there is nothing to read again.
        co_return failedHere(QString::fromUtf8(error.what()));
    }
    TemplateActionResult result;
    try {
        if (kind == TemplateKind::pole)
            m_deps.templates->insertLocalPoleTemplate(m_projectId, name.toString(), data.toString());
        else
            m_deps.templates->insertLocalFixtureTemplate(m_projectId, name.toString(), data.toString());
    } catch (const std::exception& error) {
        result = failedHere(QString::fromUtf8(error.what()));
    }
    // The global row goes only once the local copy exists: a failure leaves both, never neither.
    if (result.acted()) {
        const std::shared_ptr<TemplateRepository> templates = m_deps.templates;
        const QString id = cloudRow.value(QStringLiteral("id")).toString();
        QCoro::Task<CloudReply> deleting = kind == TemplateKind::pole
            ? templates->deleteCloudPoleTemplate(*scope, id)
            : templates->deleteCloudFixtureTemplate(*scope, id);
        const CloudReply reply = co_await deleting;
        // A failed global delete makes the whole action failed although the local copy was made;
        // both then exist, and the refresh shows them.
        result = fromReply(reply);
    }
    QCoro::Task<TemplateActionResult> finishing = finish(std::move(result));
    co_return co_await finishing;
}

QCoro::Task<TemplateActionResult> TemplateLibraryController::uploadTemplate(
    TemplateKind kind, QVariantMap localRow)
{
    const auto keep = weak_from_this().lock();
    if (!m_state.cloudEnabled)
        co_return refused();
    const std::optional<CloudScope> scope = cloudScope();
    if (!scope)
        co_return refused();
    const QVariant name = localRow.value(QStringLiteral("name"));
    const QVariant data = localRow.value(localTemplateDataKey(kind));
    // The stored type must be a string exactly. A number is turned down although QVariant could
    // convert it, and so is a missing key.
    if (name.metaType().id() != QMetaType::QString || data.metaType().id() != QMetaType::QString)
        co_return failedHere(QStringLiteral("The template has no name or no data."));
    QString cloudData;
    try {
        // Converted before anything is sent, so unreadable data ends the action with both stores
        // unchanged.
        cloudData = kind == TemplateKind::pole ? poleTemplateDataForCloud(data.toString())
                                               : fixtureTemplateDataForCloud(data.toString());
    } catch (const RowError& error) {
        co_return failedHere(QString::fromUtf8(error.what()));
    }
    const std::shared_ptr<TemplateRepository> templates = m_deps.templates;
    const QString userName = m_state.userName.value_or(QStringLiteral("Unknown"));
    const QString deviceTag = m_state.deviceTag.value_or(QStringLiteral("unknown"));
    // The global row gets a new id; the local row's own id is used only to delete it below.
    QCoro::Task<CloudReply> uploading = kind == TemplateKind::pole
        ? templates->uploadPoleTemplate(
            *scope, m_state.companyUserId, userName, deviceTag, newRecordId(), name.toString(), cloudData)
        : templates->uploadFixtureTemplate(
            *scope, m_state.companyUserId, userName, deviceTag, newRecordId(), name.toString(), cloudData);
    const CloudReply reply = co_await uploading;
    TemplateActionResult result = fromReply(reply);
    if (result.acted()) {
        // Only once the global copy exists: a failed upload keeps the local template.
        try {
            const QString id = localRow.value(QStringLiteral("id")).toString();
            if (kind == TemplateKind::pole)
                templates->deleteLocalPoleTemplate(id);
            else
                templates->deleteLocalFixtureTemplate(id);
        } catch (const std::exception& error) {
            // The upload stands even when the local delete fails: the result is failed, and the
            // template exists in both places.
            result = failedHere(QString::fromUtf8(error.what()));
        }
    }
    QCoro::Task<TemplateActionResult> finishing = finish(std::move(result));
    co_return co_await finishing;
}
