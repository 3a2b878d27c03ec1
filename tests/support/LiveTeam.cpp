/*
 * Builds a two-device team on one local backend for a test and takes it down again. startTeam()
 * brings up the backend, signs Ann and Bob in on devices of their own, and saves Ann's audit and
 * lot locally before one push sends them up. A test then lets Bob enter the lot, which waits for
 * his data channel, before it pushes changes he should receive.
 */
#include "support/LiveTeam.h"

#include <QCoroTask>
#include <QTest>

#include "cloud/backend/RealtimeChannel.h"
#include "cloud/backend/RealtimeClient.h"
#include "cloud/backend/SupabaseClient.h"
#include "core/services/LiveSyncService.h"
#include "support/BackendStandIn.h"
#include "support/LiveDevice.h"

// A new backend replaces the old one before the devices are replaced, so stopTeam() must have run
// since the last start. If the backend does not start, no device is created.
bool LiveTeam::startTeam(const std::function<void(LiveDevice& ann)>& annSavesAlso)
{
    m_standIn = std::make_unique<BackendStandIn>();
    if (!m_standIn->start())
        return false;
    const QString company = m_standIn->addCompany(QStringLiteral("acme"), QStringLiteral("ACME"));
    const auto ann = m_standIn->addUser(QStringLiteral("ann@acme.test"), QStringLiteral("pw"), company);
    const auto bob = m_standIn->addUser(QStringLiteral("bob@acme.test"), QStringLiteral("pw"), company);
    m_ann = std::make_unique<LiveDevice>(
        *m_standIn, LiveDevice::Account{ann.email, QStringLiteral("Ann"), company, ann.companyUserId});
    m_bob = std::make_unique<LiveDevice>(
        *m_standIn, LiveDevice::Account{bob.email, QStringLiteral("Bob"), company, bob.companyUserId});

    // Starting from a blank Project keeps values of an earlier test out. No id is set here, and
    // the lot and Bob's calls use the one the blank Project came with.
    m_audit = Project{};
    m_audit.name = QStringLiteral("Main Street Plaza");
    m_audit.deviceId = m_ann->deviceTag();
    m_audit.creatorName = QStringLiteral("Ann");
    m_audit.creatorUserId = ann.companyUserId;
    m_audit.allowTeamEditing = true;
    m_ann->saveProject(m_audit);
    m_lot
        = Area{.projectId = m_audit.id, .name = QStringLiteral("North Lot"), .areaType = AreaType::exterior};
    m_ann->saveArea(m_lot);
    if (annSavesAlso)
        annSavesAlso(*m_ann);
    return m_ann->push();
}

void LiveTeam::stopTeam()
{
    m_bob.reset();
    m_ann.reset();
    m_standIn.reset();
}

bool LiveTeam::bobEntersTheLot()
{
    auto live = m_bob->live();
    QCoro::waitFor(live->enterProject(m_audit.id));
    QCoro::waitFor(live->enterArea(m_audit.id, m_lot.id));
    return dataChannelJoined(*m_bob);
}

RealtimeChannel* LiveTeam::dataChannel(LiveDevice& device) const
{
    return device.client().realtime().channel(QStringLiteral("acme_data_") + m_audit.id);
}

bool LiveTeam::dataChannelJoined(LiveDevice& device) const
{
    // The channel is looked up once, before the wait, so a null stays null and gives false after
    // the full 30 seconds.
    RealtimeChannel* data = dataChannel(device);
    return QTest::qWaitFor([&] { return data && data->state() == RealtimeChannel::State::Joined; }, 30000);
}
