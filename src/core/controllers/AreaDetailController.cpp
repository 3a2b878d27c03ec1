#include "core/controllers/AreaDetailController.h"

#include <QCoroTimer>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QPointer>

#include <algorithm>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "core/database/DatabaseService.h"
#include "core/database/LocalStep.h"
#include "core/database/Transaction.h"
#include "core/photos/PhotoFiles.h"
#include "core/records/UnsentChanges.h"
#include "core/repositories/AreaRepository.h"
#include "core/repositories/FixtureRepository.h"
#include "core/repositories/PhotoUploadQueue.h"
#include "core/repositories/PoleFloodRepository.h"
#include "core/repositories/PoleRepository.h"
#include "core/repositories/SyncQueue.h"
#include "core/repositories/TemplateRepository.h"
#include "core/repositories/WaitingPhotos.h"
#include "core/services/CoreProviders.h"
#include "core/services/LiveSyncService.h"
#include "core/services/ServiceProviders.h"
#include "core/services/SyncEngine.h"
#include "core/settings/CloudScope.h"
#include "core/settings/CurrentCompany.h"
#include "core/settings/SettingsStore.h"
#include "core/tasks/Detached.h"
#include "model/PoleFlood.h"
#include "model/TemplateData.h"

Q_LOGGING_CATEGORY(lcAreaDetail, "vorda.areadetail")

namespace {

// Floods that differ from one another live only in their rows: a new pole takes them along as rows of
// its own, or it would open with every flood set like the first and reach the cloud with none.
void insertFloodsOf(PoleFloodRepository& repository, const Pole& pole, const QList<PoleFlood>& floods)
{
    for (qsizetype i = 0; i < floods.size(); ++i) {
        PoleFlood flood = floods[i];
        renewIdentity(flood);
        flood.poleId = pole.id;
        // Apart by a millisecond each, so that they are read back in the original's order.
        flood.createdAt = pole.createdAt.addMSecs(i);
        flood.updatedAt = flood.createdAt;
        repository.insertFlood(flood);
    }
}

QString compactJson(const QVariantMap& row)
{
    return QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(row)).toJson(QJsonDocument::Compact));
}

QVariantMap recordRow(const QString& data)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(data.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw std::runtime_error("the template's data is not a JSON object");
    return document.object().toVariantMap();
}

// Keeps the list newest first: a listed record is replaced in its place, one not yet listed goes before
// the first older one.
template <typename Record> void placeInList(QList<Record>& list, const Record& record)
{
    for (Record& listed : list) {
        if (listed.id == record.id) {
            listed = record;
            return;
        }
    }
    insertInOrder(list, record, ListOrder::newestFirst);
}

template <typename Record> std::optional<Record> firstOf(const QList<Record>& list)
{
    return list.isEmpty() ? std::nullopt : std::optional(list.first());
}

template <typename Record> bool removeFromList(QList<Record>& list, const QString& id)
{
    return list.removeIf([&id](const Record& listed) { return listed.id == id; }) > 0;
}

TemplateChoice choiceOf(const QVariantMap& row, bool isPole, bool isGlobal)
{
    return {row.value(QStringLiteral("name")).toString(), AreaDetailController::templateData(row, isPole),
        isGlobal};
}

} // namespace

QString AreaDetailArgs::toString() const
{
    return QStringLiteral("areaId: %1, isCloud: %2, projectId: %3")
        .arg(areaId, isCloud ? QStringLiteral("true") : QStringLiteral("false"), projectId);
}

const ProviderFamily<std::shared_ptr<AreaDetailController>, AreaDetailArgs> areaDetailControllerProvider(
    QStringLiteral("areaDetailControllerProvider"), ProviderLifetime::AutoDispose,
    [](Ref& ref, const AreaDetailArgs& args) {
        AreaDetailController::Dependencies deps;
        deps.database = ref.read(localDbProvider);
        deps.areas = ref.read(areaRepositoryProvider);
        deps.poles = ref.read(poleRepositoryProvider);
        deps.fixtures = ref.read(fixtureRepositoryProvider);
        deps.templates = ref.read(templateRepositoryProvider);
        deps.settings = ref.read(settingsStoreProvider);
        deps.company = ref.read(currentCompanyProvider);
        deps.liveSync = ref.read(liveSyncProvider);
        deps.syncEngine = ref.read(syncEngineProvider);
        deps.photos = ref.read(photoUploadQueueProvider);
        deps.files = ref.read(photoFilesProvider);
        deps.floods = ref.read(poleFloodRepositoryProvider);
        auto controller = std::make_shared<AreaDetailController>(
            args.projectId, args.areaId, args.isCloud, std::move(deps));
        ref.onDispose([controller] { controller->dispose(); });
        return controller;
    });

AreaDetailController::AreaDetailController(
    QString projectId, QString areaId, bool isCloud, Dependencies dependencies)
    : LiveDetailControllerOf(std::move(projectId), isCloud, dependencies.settings, dependencies.syncEngine)
    , m_areaId(std::move(areaId))
    , m_deps(std::move(dependencies))
{
    m_cloudWait.setSingleShot(true);
    m_cloudWait.setInterval(m_deps.cloudWait);
    connect(&m_cloudWait, &QTimer::timeout, this, &AreaDetailController::onCloudWaitOver);
}

AreaDetailController::~AreaDetailController() = default;

namespace {

template <typename Record> void follow(KeyedListModel<Record>& rows, QList<Record>& list)
{
    rows.setRows(list);
    // From now on the state holds the model's rows: a later state that keeps this list is then seen as
    // the same list at once, and one record changed in place copies no other.
    if (rows.rows().size() == list.size())
        list = rows.rows();
}

} // namespace

void AreaDetailController::stateReplaced()
{
    follow(m_poleRows, m_state.poles);
    follow(m_fixtureRows, m_state.fixtures);
}

template <typename Record> KeyedListModel<Record>& AreaDetailController::rowsOf()
{
    if constexpr (std::is_same_v<Record, Pole>)
        return m_poleRows;
    else
        return m_fixtureRows;
}

void AreaDetailController::releaseEarlierLists()
{
    if (m_poleRows.rowCount() == 0 && m_fixtureRows.rowCount() == 0)
        return;
    // Opened again before it went, the controller still holds the lists of the screen closed before.
    // Compared record by record with the new first rows and freed on the spot, a large area's lists cost
    // more than the rest of the new screen's first frame: they are let go whole, and freed behind it.
    QList<Pole> poles = std::exchange(m_state.poles, {});
    QList<Fixture> fixtures = std::exchange(m_state.fixtures, {});
    m_poleRows.setRows({});
    m_fixtureRows.setRows({});
    QTimer::singleShot(kReleaseDelay, this, [poles = std::move(poles), fixtures = std::move(fixtures)] {});
}

QCoro::Task<AreaDetailState> AreaDetailController::build()
{
    releaseEarlierLists();
    AreaDetailState state = loadFirstFromDatabase(freshState());
    // An area of a team audit never stored here: only the cloud has it.
    if (isCloud() && !state.area)
        state.isLoading = true;
    // The cloud's read starts as soon as this is shown.
    state.isReadingCloud = isSharedAudit(isCloud(), state.project);
    co_return state;
}

void AreaDetailController::afterFirstShown()
{
    if (m_state.isPartial())
        runDetached(
            readRest(++m_listReads), lcAreaDetail, "[AreaDetail] The rest of the area could not be read:");
    if (isShared())
        runDetached(readCloud(true), lcAreaDetail, "[AreaDetail] Live sync failed:");
}

bool AreaDetailController::liveHoldsThisArea() const
{
    const std::optional<Area> live = m_deps.liveSync->areaDetailSync().area();
    return live && live->id == m_areaId;
}

AreaDetailState AreaDetailController::storedState(AreaDetailState state) const
{
    if (isCloud() && liveHoldsThisArea()) {
        const bool loading = state.isLoading;
        state = withLiveValues(std::move(state));
        state.isLoading = loading;
        return state;
    }
    // Not stored here: the loading view stays until the cloud answers.
    if (isCloud() && !m_deps.database->areaById(m_areaId))
        return state;
    return loadFromDatabase(std::move(state));
}

void AreaDetailController::showStored()
{
    if (!isDisposed())
        setState(storedState(m_state));
}

QCoro::Task<> AreaDetailController::readCloud(bool entering)
{
    QPointer<AreaDetailController> self(this);
    bool answered = true;
    const int read = ++m_cloudReads;
    m_state.isReadingCloud = true;
    m_cloudWait.start();
    try {
        QCoro::Task<Result<std::monostate>> reading
            = entering ? m_deps.liveSync->enterArea(projectId(), m_areaId) : m_deps.liveSync->syncAll();
        const Result<std::monostate> answer = co_await reading;
        if (!answer) {
            answered = false;
            qCWarning(lcAreaDetail).noquote()
                << "[AreaDetail] Reading the cloud failed:" << answer.error().toString();
        }
    } catch (const std::exception& error) {
        answered = false;
        qCWarning(lcAreaDetail).noquote() << "[AreaDetail] Reading the cloud failed:" << error.what();
    }
    if (!self || isDisposed() || read != m_cloudReads)
        co_return;
    m_cloudWait.stop();
    m_enteredLive = m_enteredLive || (entering && answered);
    // The rows the area handler has just written, or what was stored before when it could not.
    AreaDetailState next = storedState(m_state);
    next.isLoading = false;
    next.isReadingCloud = false;
    next.cloudRead = answered ? CloudRead::answered : CloudRead::failed;
    setState(std::move(next));
}

void AreaDetailController::onCloudWaitOver()
{
    if (isDisposed() || !m_state.isReadingCloud)
        return;
    // Still reading: a loading view gives way to the message, the stored rows stay as they are.
    AreaDetailState next = m_state;
    next.cloudRead = CloudRead::notAnswering;
    next.isLoading = false;
    setState(std::move(next));
}

AreaDetailState AreaDetailController::loadFromDatabase(AreaDetailState state) const
{
    const std::optional<Project> project = m_deps.database->projectById(projectId());
    const std::optional<Area> area = m_deps.database->areaById(m_areaId);
    QList<Fixture> fixtures = m_deps.database->fixturesOfArea(m_areaId);
    QList<Pole> poles = m_deps.database->polesOfArea(m_areaId);
    state.totals.reset();
    return state.copyWith({area, project, std::move(fixtures), std::move(poles), false});
}

AreaDetailState AreaDetailController::loadFirstFromDatabase(AreaDetailState state) const
{
    const AreaTotals totals = m_deps.database->areaTotals(m_areaId);
    if (totals.poles <= kFirstRead && totals.fixtures <= kFirstRead)
        return loadFromDatabase(std::move(state));
    const std::optional<Project> project = m_deps.database->projectById(projectId());
    const std::optional<Area> area = m_deps.database->areaById(m_areaId);
    QList<Fixture> fixtures = m_deps.database->fixturesOfAreaAfter(m_areaId, std::nullopt, kFirstRead);
    QList<Pole> poles = m_deps.database->polesOfAreaAfter(m_areaId, std::nullopt, kFirstRead);
    state.totals = totals;
    return state.copyWith({area, project, std::move(fixtures), std::move(poles), false});
}

namespace {

template <typename Record> std::optional<QString> lastIdOf(const QList<Record>& list)
{
    return list.isEmpty() ? std::nullopt : std::optional(list.last().id);
}

} // namespace

QCoro::Task<> AreaDetailController::readRest(int generation)
{
    QPointer<AreaDetailController> self(this);
    const auto current
        = [&] { return self && !isDisposed() && m_listReads == generation && m_state.isPartial(); };
    DatabaseService& database = *m_deps.database;
    // A write between two runs may move rows across them: the lists are then read whole at once.
    const qint64 changes = database.changeCount();
    QList<Fixture> fixtures = m_state.fixtures;
    QList<Pole> poles = m_state.poles;
    fixtures.reserve(m_state.totals->fixtures);
    poles.reserve(m_state.totals->poles);
    bool fixturesDone = false;
    bool polesDone = false;
    bool whole = true;
    while (whole && !(fixturesDone && polesDone)) {
        // Not a zero timer: one is due at once and can run ahead of a pending paint or keystroke.
        QCoro::Task<> turn = QCoro::sleepFor(std::chrono::milliseconds(2));
        co_await turn;
        if (!current())
            co_return;
        if (database.changeCount() != changes) {
            whole = false;
            break;
        }
        int skipped = 0;
        qsizetype read = 0;
        if (!fixturesDone) {
            const QList<Fixture> run
                = database.fixturesOfAreaAfter(m_areaId, lastIdOf(fixtures), kRun, &skipped);
            fixtures.append(run);
            read = run.size();
            fixturesDone = read == 0;
        } else {
            const QList<Pole> run = database.polesOfAreaAfter(m_areaId, lastIdOf(poles), kRun, &skipped);
            poles.append(run);
            read = run.size();
            polesDone = read == 0;
        }
        // A run of rows that cannot be read gives no record to go on from.
        whole = read > 0 || skipped == 0;
    }
    AreaDetailState next = m_state;
    if (whole) {
        next.fixtures = std::move(fixtures);
        next.poles = std::move(poles);
        next.totals.reset();
    } else {
        completeLists();
        next = m_state;
    }
    setState(std::move(next));
}

bool AreaDetailController::completeLists()
{
    if (!m_state.isPartial())
        return false;
    ++m_listReads;
    m_state.fixtures = m_deps.database->fixturesOfArea(m_areaId);
    m_state.poles = m_deps.database->polesOfArea(m_areaId);
    m_state.totals.reset();
    return true;
}

AreaDetailState AreaDetailController::withLiveValues(AreaDetailState state) const
{
    const AreaDetailLiveSync& live = m_deps.liveSync->areaDetailSync();
    state.area = live.area() ? shownArea(*live.area()) : live.area();
    state.fixtures = shownFixtures(live.fixtures());
    state.poles = shownPoles(live.poles());
    state.totals.reset();
    // The audit decides who may edit: the stored row, else the one live sync holds.
    std::optional<Project> project = m_deps.database->projectById(projectId());
    if (!project)
        project = m_deps.liveSync->projectSync().project();
    if (project && project->id == projectId())
        state.project = project;
    return state;
}

QCoro::Task<> AreaDetailController::refresh()
{
    if (isDisposed())
        co_return;
    showStored();
    if (!isShared())
        co_return;
    // Asked again after a failed first read of a team area not stored here: the loading view again.
    if (!m_enteredLive && !m_state.area && !m_state.isLoading)
        setState(m_state.copyWith({.isLoading = true}));
    QCoro::Task<> reading = readCloud(!m_enteredLive);
    co_await reading;
}

void AreaDetailController::listenLiveSync(QObject* context)
{
    const AreaDetailLiveSync& live = m_deps.liveSync->areaDetailSync();
    // Who may edit follows the audit: a session ended on the owner's device makes this screen read-only
    // at once, not at its next load.
    connect(&m_deps.liveSync->projectSync(), &ProjectLiveSync::projectStream, context,
        [this](const std::optional<Project>& project) {
            if (project && project->id == projectId())
                setState(m_state.copyWith(
                    {.project = withUnsentChange(*m_deps.database, SyncTable::projects, *project,
                         [this] { return m_deps.database->projectById(projectId()); })}));
        });
    connect(&live, &AreaDetailLiveSync::areaStream, context, [this](const std::optional<Area>& area) {
        // An area deleted in the cloud never clears the one on screen.
        if (area)
            setState(m_state.copyWith({.area = shownArea(*area)}));
    });
    connect(&live, &AreaDetailLiveSync::fixturesStream, context, [this](const QList<Fixture>& list) {
        if (isDisposed())
            return;
        showLiveList(&AreaDetailState::fixtures,
            isCloud() ? shownFixtures(list) : m_deps.database->fixturesOfArea(m_areaId));
    });
    connect(&live, &AreaDetailLiveSync::polesStream, context, [this](const QList<Pole>& list) {
        if (isDisposed())
            return;
        showLiveList(
            &AreaDetailState::poles, isCloud() ? shownPoles(list) : m_deps.database->polesOfArea(m_areaId));
    });
}

Area AreaDetailController::shownArea(const Area& fetched) const
{
    // The panel's photo actions write this area back: a panel photo still waiting for its upload, in no
    // cloud copy, would be dropped from the stored area by the next of them.
    return withUnsentChange(*m_deps.database, SyncTable::areas,
        WaitingPhotos(*m_deps.database).keptIn(fetched),
        [&] { return m_deps.database->areaById(fetched.id); });
}

QList<Pole> AreaDetailController::shownPoles(QList<Pole> fetched) const
{
    return withUnsentChanges(
        *m_deps.database, SyncTable::poles, std::move(fetched),
        [this] { return m_deps.database->polesOfArea(m_areaId); }, ListOrder::newestFirst);
}

QList<Fixture> AreaDetailController::shownFixtures(QList<Fixture> fetched) const
{
    return withUnsentChanges(
        *m_deps.database, SyncTable::fixtures, std::move(fetched),
        [this] { return m_deps.database->fixturesOfArea(m_areaId); }, ListOrder::newestFirst);
}

std::optional<QString> AreaDetailController::refreshSaved(bool isPole, const std::optional<QString>& id)
{
    if (isDisposed())
        return std::nullopt;
    std::optional<QString> read;
    if (isPole) {
        const std::optional<Pole> pole
            = id ? m_deps.database->poleById(*id) : firstOf(m_deps.database->recentPolesOfArea(m_areaId, 1));
        if (pole) {
            read = pole->id;
            applyLiveRecord(&AreaDetailState::poles, *pole);
        } else if (id) {
            removeLivePole(*id);
        }
        // The save may have moved fixtures onto the pole or off it; a delete takes them all off.
        if (const std::optional<QString> poleId = pole ? std::optional(pole->id) : id) {
            QStringList wereOnIt;
            for (const Fixture& fixture : std::as_const(m_state.fixtures))
                if (fixture.poleId == *poleId)
                    wereOnIt << fixture.id;
            for (const Fixture& fixture :
                m_deps.database->fixturesOfPoleOrAmong(m_areaId, *poleId, wereOnIt)) {
                const auto shown = std::find_if(m_state.fixtures.cbegin(), m_state.fixtures.cend(),
                    [&fixture](const Fixture& listed) { return listed.id == fixture.id; });
                if (shown == m_state.fixtures.cend() || !(*shown == fixture))
                    applyLiveRecord(&AreaDetailState::fixtures, fixture);
            }
        }
    } else {
        const std::optional<Fixture> fixture = id
            ? m_deps.database->fixtureById(*id)
            : firstOf(m_deps.database->recentFixturesOfArea(m_areaId, 1));
        if (!fixture) {
            if (id)
                removeLiveFixture(*id);
        } else {
            read = fixture->id;
            applyLiveRecord(&AreaDetailState::fixtures, *fixture);
        }
    }
    // Nothing more is read: the saved row is on screen from the device, its push goes through the queue,
    // and what other devices change meanwhile arrives by the live channel row by row.
    return read;
}

QCoro::Task<> AreaDetailController::deletePole(QString poleId)
{
    m_deps.poles->deletePole(poleId);
    showWritten(true, poleId);
    co_return;
}

QCoro::Task<> AreaDetailController::deleteFixture(QString fixtureId)
{
    m_deps.fixtures->deleteFixture(fixtureId);
    showWritten(false, fixtureId);
    co_return;
}

QCoro::Task<QString> AreaDetailController::copyPole(Pole pole)
{
    const Pole copy = pole.copyAsNew(m_areaId);
    {
        Transaction transaction(m_deps.database->database());
        m_deps.poles->insertPole(copy);
        if (m_deps.floods)
            insertFloodsOf(*m_deps.floods, copy, m_deps.database->floodsOfPole(pole.id));
        transaction.commit();
    }
    showWritten(true, copy.id);
    co_return copy.id;
}

QCoro::Task<QString> AreaDetailController::copyFixture(Fixture fixture)
{
    const Fixture copy = fixture.copyAsNew(m_areaId);
    m_deps.fixtures->insertFixture(copy);
    showWritten(false, copy.id);
    co_return copy.id;
}

void AreaDetailController::showWritten(bool isPole, const QString& id)
{
    // The written row alone is read and placed in the list, or taken out of it when it is gone: reading
    // the whole area again cost as much as the area holds.
    refreshSaved(isPole, id);
    pushQueued();
}

QString AreaDetailController::templateName(const Pole& pole)
{
    const QString height = pole.height ? QString::number(*pole.height, 'f', 0) : QString();
    return Pole::materialLabel(pole.material) + QLatin1Char(' ') + height + QStringLiteral("ft ")
        + QString::number(pole.headsPerPole) + QLatin1Char('H');
}

QString AreaDetailController::templateName(const Fixture& fixture)
{
    return fixture.displayTitle();
}

Result<QString> AreaDetailController::savePoleAsTemplate(const Pole& pole)
{
    Pole data = pole;
    data.photoUrls.clear();
    data.polePhotoUrl.reset();
    data.lampPhotoUrl.reset();
    data.headFixturePhotoUrl.reset();
    const QString name = templateName(pole);
    return localStep("write", [&] {
        m_deps.templates->insertLocalPoleTemplate(
            projectId(), name, templateDataOf(data, m_deps.database->floodsOfPole(pole.id)));
        return name;
    });
}

Result<QString> AreaDetailController::saveFixtureAsTemplate(const Fixture& fixture)
{
    Fixture data = fixture;
    data.photoUrls.clear();
    data.fixturePhotoUrl.reset();
    data.lampPhotoUrl.reset();
    const QString name = templateName(fixture);
    return localStep("write", [&] {
        m_deps.templates->insertLocalFixtureTemplate(projectId(), name, compactJson(data.toMap()));
        return name;
    });
}

QString AreaDetailController::templateData(const QVariantMap& row, bool isPole)
{
    const QString cloudKey = isPole ? QStringLiteral("pole_data") : QStringLiteral("fixture_data");
    const QString localKey = isPole ? QStringLiteral("poleData") : QStringLiteral("fixtureData");
    const QVariant value = row.contains(cloudKey) ? row.value(cloudKey) : row.value(localKey);
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

TemplateChoices AreaDetailController::localTemplates(bool isPole) const
{
    TemplateChoices choices;
    const QList<QVariantMap> local = isPole ? m_deps.database->poleTemplatesOfProject(projectId())
                                            : m_deps.database->fixtureTemplatesOfProject(projectId());
    for (const QVariantMap& row : local)
        choices.local.append(choiceOf(row, isPole, false));
    return choices;
}

bool AreaDetailController::offersCompanyTemplates() const
{
    if (!m_deps.templates || !m_deps.company)
        return false;
    // The demo company has no cloud tables; nothing is asked for it.
    return m_deps.company->isConfigured() && !m_deps.company->isDemo();
}

QList<TemplateChoice> AreaDetailController::lastCompanyTemplates(bool isPole) const
{
    QList<TemplateChoice> global;
    if (!offersCompanyTemplates())
        return global;
    for (const QJsonObject& row : m_deps.templates->lastCompanyTemplates(
             isPole ? CloudTable::poleTemplates : CloudTable::fixtureTemplates))
        global.append(choiceOf(row.toVariantMap(), isPole, true));
    return global;
}

QCoro::Task<std::optional<QList<TemplateChoice>>> AreaDetailController::companyTemplates(bool isPole)
{
    if (!offersCompanyTemplates())
        co_return QList<TemplateChoice>();
    const std::shared_ptr<TemplateRepository> templates = m_deps.templates;
    QCoro::Task<std::optional<QList<QJsonObject>>> fetching
        = templates->readCompanyTemplates(isPole ? CloudTable::poleTemplates : CloudTable::fixtureTemplates);
    const std::optional<QList<QJsonObject>> rows = co_await fetching;
    if (!rows)
        co_return std::nullopt;
    QList<TemplateChoice> global;
    for (const QJsonObject& row : *rows)
        global.append(choiceOf(row.toVariantMap(), isPole, true));
    co_return global;
}

QCoro::Task<TemplateChoices> AreaDetailController::templates(bool isPole)
{
    TemplateChoices choices = localTemplates(isPole);
    QCoro::Task<std::optional<QList<TemplateChoice>>> fetching = companyTemplates(isPole);
    const std::optional<QList<TemplateChoice>> global = co_await fetching;
    choices.global = global ? *global : lastCompanyTemplates(isPole);
    co_return choices;
}

QCoro::Task<TemplateChoices> AreaDetailController::poleTemplates()
{
    return templates(true);
}

QCoro::Task<TemplateChoices> AreaDetailController::fixtureTemplates()
{
    return templates(false);
}

Result<Pole> AreaDetailController::poleOfTemplate(const QString& data)
{
    return localStep("template", [&] { return Pole::fromMap(recordRow(data)); });
}

Result<Fixture> AreaDetailController::fixtureOfTemplate(const QString& data)
{
    return localStep("template", [&] { return Fixture::fromMap(recordRow(data)); });
}

QCoro::Task<Result<QString>> AreaDetailController::createPoleFromTemplate(QString data)
{
    const Result<Pole> read = poleOfTemplate(data);
    if (!read)
        co_return read.error();
    const Result<QList<PoleFlood>> floods = localStep("template", [&] { return floodsOfTemplateData(data); });
    if (!floods)
        co_return floods.error();
    const Pole pole = read->copyAsNew(m_areaId);
    const Result<std::monostate> written = localStep("write", [&] {
        Transaction transaction(m_deps.database->database());
        m_deps.poles->insertPole(pole);
        if (m_deps.floods)
            insertFloodsOf(*m_deps.floods, pole, *floods);
        transaction.commit();
    });
    if (!written)
        co_return written.error();
    showWritten(true, pole.id);
    co_return pole.id;
}

QCoro::Task<Result<QString>> AreaDetailController::createFixtureFromTemplate(QString data)
{
    const Result<Fixture> read = fixtureOfTemplate(data);
    if (!read)
        co_return read.error();
    const Fixture fixture = read->copyAsNew(m_areaId);
    const Result<std::monostate> written
        = localStep("write", [&] { m_deps.fixtures->insertFixture(fixture); });
    if (!written)
        co_return written.error();
    showWritten(false, fixture.id);
    co_return fixture.id;
}

QCoro::Task<Result<std::monostate>> AreaDetailController::saveArea(Area edited)
{
    const Result<std::monostate> written = writeArea(edited);
    if (!written)
        co_return written;
    QCoro::Task<> pushing = pushAndRefresh();
    co_await pushing;
    co_return written;
}

Result<std::monostate> AreaDetailController::writeArea(const Area& edited)
{
    const QStringList before = m_state.area ? m_state.area->panelPhotoUrls : QStringList();
    // The area and its photos' upload rows stand or fall together: a photo stored without its row
    // would never be uploaded, and one taken out that kept its row would be linked back.
    return localStep("write", [&] {
        Transaction transaction(m_deps.database->database());
        m_deps.areas->saveArea(edited);
        if (m_deps.photos) {
            // A photo the form took out must not be linked into the cloud row by a later upload.
            m_deps.photos->removeDropped(before, edited.panelPhotoUrls);
            for (const QString& path : edited.panelPhotoUrls) {
                if (!before.contains(path))
                    m_deps.photos->enqueue(edited.id, edited.id, QStringLiteral("panel"), path, projectId());
            }
        }
        transaction.commit();
    });
}

std::optional<Error> AreaDetailController::addPanelPhotos(const QStringList& sourceFiles)
{
    for (const QString& source : sourceFiles) {
        if (isDisposed() || !m_state.area || !m_state.project)
            return std::nullopt;
        if (!m_deps.files)
            return Error{
                QStringLiteral("folder"), QStringLiteral("Photos cannot be stored on this device."), {}};
        const Area& area = *m_state.area;
        const Result<QString> stored = m_deps.files->saveAuditPhoto(area.name, QStringLiteral("PANEL"),
            int(area.panelPhotoUrls.size()) + 1, m_state.project->name, QStringLiteral("Panel"), source);
        if (!stored)
            return stored.error();
        QStringList photos = area.panelPhotoUrls;
        photos.append(stored.value());
        const Area updated = area.copyWith({.panelPhotoUrls = photos});
        try {
            Transaction transaction(m_deps.database->database());
            m_deps.areas->saveArea(updated);
            if (m_deps.photos)
                m_deps.photos->enqueue(
                    updated.id, updated.id, QStringLiteral("panel"), stored.value(), projectId());
            transaction.commit();
        } catch (const std::exception& error) {
            // Said like a refused file: the photo is not on the panel, and the auditor can take it again.
            qCWarning(lcAreaDetail) << "[AreaDetail] Saving a panel photo failed:" << error.what();
            return Error{QStringLiteral("write"),
                QStringLiteral("The photo could not be saved. Please try again."),
                QString::fromUtf8(error.what())};
        }
        setState(m_state.copyWith({.area = updated}));
    }
    return std::nullopt;
}

void AreaDetailController::removePanelPhoto(int index)
{
    if (isDisposed() || !m_state.area || index < 0 || index >= m_state.area->panelPhotoUrls.size())
        return;
    QStringList photos = m_state.area->panelPhotoUrls;
    const QString removed = photos.takeAt(index);
    const Area updated = m_state.area->copyWith({.panelPhotoUrls = photos});
    Transaction transaction(m_deps.database->database());
    m_deps.areas->saveArea(updated);
    if (m_deps.photos)
        m_deps.photos->removePaths({removed});
    transaction.commit();
    setState(m_state.copyWith({.area = updated}));
}

template <typename Record>
void AreaDetailController::applyLiveRecord(QList<Record> AreaDetailState::*list, const Record& record)
{
    if (isDisposed())
        return;
    const bool completed = completeLists();
    if (!completed && record.areaId == m_areaId
        && changeListed(
            list, record.id, [&record](KeyedListModel<Record>& rows) { rows.replaceRow(record); }))
        return;
    // A record that comes or goes: taken out of the state rather than copied, though the rows the model
    // shares are copied once here, as the list's rows are laid out again anyway.
    QList<Record> records = std::exchange(m_state.*list, {});
    if (record.areaId == m_areaId) {
        placeInList(records, record);
    } else if (!removeFromList(records, record.id)) {
        m_state.*list = std::move(records);
        if (completed)
            setState(m_state);
        return;
    }
    AreaDetailState next = std::move(m_state);
    next.*list = std::move(records);
    setState(std::move(next));
}

template <typename Record, typename Change>
bool AreaDetailController::changeListed(
    QList<Record> AreaDetailState::*list, const QString& id, Change change)
{
    KeyedListModel<Record>& rows = rowsOf<Record>();
    if (!rows.rows().isSharedWith(m_state.*list) || !rows.find(id))
        return false;
    // The state lets go of its share of the rows, so that the model changes the one record in place.
    m_state.*list = {};
    change(rows);
    AreaDetailState next = std::move(m_state);
    next.*list = rows.rows();
    setState(std::move(next));
    return true;
}

template <typename Record>
void AreaDetailController::showLiveList(QList<Record> AreaDetailState::*list, QList<Record> next)
{
    // A teammate's change comes as the whole list again: when it holds the same rows in the same order,
    // the changed ones are replaced in their places one by one, which costs what they are, not what the
    // area holds.
    constexpr qsizetype rowsInPlace = 16;
    // Lists not yet whole were read whole just now: they are shown as they are, with this one in them.
    if (completeLists()) {
        AreaDetailState completed = m_state;
        completed.*list = std::move(next);
        setState(std::move(completed));
        return;
    }
    const QList<Record>& shown = m_state.*list;
    QList<qsizetype> changedAt;
    bool sameRows = shown.size() == next.size();
    for (qsizetype i = 0; sameRows && i < next.size(); ++i) {
        if (shown.at(i).id != next.at(i).id)
            sameRows = false;
        else if (!(shown.at(i) == next.at(i)) && changedAt.size() <= rowsInPlace)
            changedAt.append(i);
    }
    if (sameRows && changedAt.size() <= rowsInPlace) {
        for (const qsizetype at : changedAt)
            applyLiveRecord(list, next.at(at));
        return;
    }
    AreaDetailState replaced = std::move(m_state);
    replaced.*list = std::move(next);
    setState(std::move(replaced));
}

void AreaDetailController::applyLivePole(const Pole& pole)
{
    applyLiveRecord(&AreaDetailState::poles, pole);
}

void AreaDetailController::applyLiveFixture(const Fixture& fixture)
{
    applyLiveRecord(&AreaDetailState::fixtures, fixture);
}

void AreaDetailController::applyLiveArea(const Area& area)
{
    if (isDisposed() || area.id != m_areaId)
        return;
    setState(m_state.copyWith({.area = area}));
}

template <typename Record>
void AreaDetailController::removeLiveRecord(QList<Record> AreaDetailState::*list, const QString& id)
{
    if (isDisposed())
        return;
    const bool completed = completeLists();
    if (!completed && changeListed(list, id, [&id](KeyedListModel<Record>& rows) { rows.removeRow(id); }))
        return;
    QList<Record> records = m_state.*list;
    if (!removeFromList(records, id) && !completed)
        return;
    AreaDetailState next = m_state;
    next.*list = std::move(records);
    setState(std::move(next));
}

void AreaDetailController::removeLivePole(const QString& poleId)
{
    removeLiveRecord(&AreaDetailState::poles, poleId);
}

void AreaDetailController::removeLiveFixture(const QString& fixtureId)
{
    removeLiveRecord(&AreaDetailState::fixtures, fixtureId);
}

void AreaDetailController::leaveLiveSync()
{
    m_enteredLive = false;
    m_cloudWait.stop();
    m_deps.liveSync->leaveArea();
}
