#include "cloud/live/AreaDetailLiveSyncHandler.h"

#include <QLoggingCategory>
#include <QPointer>

#include "cloud/live/LiveCloudReads.h"
#include "cloud/live/LiveSyncContext.h"
#include "core/database/DatabaseService.h"

Q_LOGGING_CATEGORY(lcAreaDetailLiveSync, "vorda.live.areadetail")

namespace {

// Changed when the count differs or, position by position, an id or an updatedAt does.
template <class Record> bool listChanged(const QList<Record>& stored, const QList<Record>& fetched)
{
    if (stored.size() != fetched.size())
        return true;
    for (qsizetype i = 0; i < stored.size(); ++i)
        if (stored.at(i).id != fetched.at(i).id || stored.at(i).updatedAt != fetched.at(i).updatedAt)
            return true;
    return false;
}

bool areaChanged(const std::optional<Area>& stored, const std::optional<Area>& fetched)
{
    if (stored.has_value() != fetched.has_value())
        return true;
    return stored && (stored->updatedAt != fetched->updatedAt || stored->name != fetched->name);
}

template <class Record> QSet<QString> idsOf(const QList<Record>& records)
{
    QSet<QString> ids;
    for (const Record& record : records)
        ids.insert(record.id);
    return ids;
}

} // namespace

AreaDetailLiveSyncHandler::AreaDetailLiveSyncHandler(LiveSyncContext& context, QObject* parent)
    : m_context(context)
{
    setParent(parent);
}

void AreaDetailLiveSyncHandler::reset()
{
    m_area.reset();
    m_fixtures.clear();
    m_poles.clear();
}

QCoro::Task<> AreaDetailLiveSyncHandler::refresh()
{
    if (m_disposed || !m_context.areaId || !m_context.scope)
        co_return;
    const std::optional<QString> projectId = m_context.projectId;
    const std::optional<QString> areaId = m_context.areaId;
    const std::shared_ptr<AuditCloudClient> cloud = m_context.cloud;
    QPointer<AreaDetailLiveSyncHandler> self(this);
    const quint64 areaTicket = m_areaAnswers.ask();
    const quint64 fixtureTicket = m_fixtureAnswers.ask();
    const quint64 poleTicket = m_poleAnswers.ask();
    try {
        // Started together, awaited in turn.
        auto areaTask = LiveCloudReads::fetchArea(*cloud, *m_context.scope, *areaId);
        auto fixturesTask = LiveCloudReads::fetchFixturesOfArea(*cloud, *m_context.scope, *areaId);
        auto polesTask = LiveCloudReads::fetchPolesOfArea(*cloud, *m_context.scope, *areaId);
        const std::optional<Area> area = co_await areaTask;
        const QList<Fixture> fixtures = co_await fixturesTask;
        const QList<Pole> poles = co_await polesTask;
        if (!self || m_disposed || !m_context.stillOpen(projectId, areaId))
            co_return;
        if (m_areaAnswers.isNewest(areaTicket))
            applyArea(area);
        if (m_fixtureAnswers.isNewest(fixtureTicket))
            applyFixtures(fixtures);
        if (m_poleAnswers.isNewest(poleTicket))
            applyPoles(poles);
    } catch (const std::exception& error) {
        qCWarning(lcAreaDetailLiveSync).noquote() << "[AreaDetailLiveSync] Error:" << error.what();
    }
}

QCoro::Task<> AreaDetailLiveSyncHandler::refreshPoles()
{
    if (m_disposed || !m_context.areaId || !m_context.scope)
        co_return;
    const std::optional<QString> projectId = m_context.projectId;
    const std::optional<QString> areaId = m_context.areaId;
    const std::shared_ptr<AuditCloudClient> cloud = m_context.cloud;
    QPointer<AreaDetailLiveSyncHandler> self(this);
    const quint64 ticket = m_poleAnswers.ask();
    try {
        auto fetching = LiveCloudReads::fetchPolesOfArea(*cloud, *m_context.scope, *areaId);
        const QList<Pole> poles = co_await fetching;
        if (!self || m_disposed || !m_context.stillOpen(projectId, areaId) || !m_poleAnswers.isNewest(ticket))
            co_return;
        applyPoles(poles);
        qCDebug(lcAreaDetailLiveSync) << "[AreaDetailLiveSync] Poles updated:" << poles.size();
    } catch (const std::exception& error) {
        qCWarning(lcAreaDetailLiveSync).noquote() << "[AreaDetailLiveSync] Error syncing poles:" << error.what();
    }
}

QCoro::Task<> AreaDetailLiveSyncHandler::refreshFixtures()
{
    if (m_disposed || !m_context.areaId || !m_context.scope)
        co_return;
    const std::optional<QString> projectId = m_context.projectId;
    const std::optional<QString> areaId = m_context.areaId;
    const std::shared_ptr<AuditCloudClient> cloud = m_context.cloud;
    QPointer<AreaDetailLiveSyncHandler> self(this);
    const quint64 ticket = m_fixtureAnswers.ask();
    try {
        auto fetching = LiveCloudReads::fetchFixturesOfArea(*cloud, *m_context.scope, *areaId);
        const QList<Fixture> fixtures = co_await fetching;
        if (!self || m_disposed || !m_context.stillOpen(projectId, areaId)
            || !m_fixtureAnswers.isNewest(ticket))
            co_return;
        applyFixtures(fixtures);
        qCDebug(lcAreaDetailLiveSync) << "[AreaDetailLiveSync] Fixtures updated:" << fixtures.size();
    } catch (const std::exception& error) {
        qCWarning(lcAreaDetailLiveSync).noquote()
            << "[AreaDetailLiveSync] Error syncing fixtures:" << error.what();
    }
}

void AreaDetailLiveSyncHandler::applyArea(const std::optional<Area>& area)
{
    if (!area && m_context.areaId) {
        if (m_context.writer.deleteAreaIfNotPending(*m_context.areaId))
            qCInfo(lcAreaDetailLiveSync) << "[AreaDetailLiveSync] Area deleted from cloud:" << *m_context.areaId;
        const bool had = m_area.has_value();
        m_area.reset();
        if (had && !m_context.paused)
            Q_EMIT areaStream(std::nullopt);
        return;
    }
    if (!areaChanged(m_area, area))
        return;
    m_area = area;
    if (area)
        m_context.writer.upsertArea(*area);
    if (!m_context.paused)
        Q_EMIT areaStream(area);
}

void AreaDetailLiveSyncHandler::applyPoles(const QList<Pole>& poles)
{
    if (m_context.areaId) {
        const QSet<QString> inCloud = idsOf(poles);
        for (const Pole& local : m_context.database().polesOfArea(*m_context.areaId))
            if (!inCloud.contains(local.id) && m_context.writer.removePoleIfNotPending(local.id))
                qCInfo(lcAreaDetailLiveSync) << "[AreaDetailLiveSync] Reconciled deleted pole:" << local.id;
    }
    if (!listChanged(m_poles, poles))
        return;
    m_poles = poles;
    // Written before it is published, so that a screen that reads the local rows finds them.
    for (const Pole& pole : poles)
        m_context.writer.upsertPole(pole);
    if (!m_context.paused)
        Q_EMIT polesStream(poles);
}

void AreaDetailLiveSyncHandler::applyFixtures(const QList<Fixture>& fixtures)
{
    if (m_context.areaId) {
        const QSet<QString> inCloud = idsOf(fixtures);
        for (const Fixture& local : m_context.database().fixturesOfArea(*m_context.areaId))
            if (!inCloud.contains(local.id) && m_context.writer.deleteFixtureIfNotPending(local.id))
                qCInfo(lcAreaDetailLiveSync) << "[AreaDetailLiveSync] Reconciled deleted fixture:" << local.id;
    }
    if (!listChanged(m_fixtures, fixtures))
        return;
    m_fixtures = fixtures;
    for (const Fixture& fixture : fixtures)
        m_context.writer.upsertFixture(fixture);
    if (!m_context.paused)
        Q_EMIT fixturesStream(fixtures);
}
