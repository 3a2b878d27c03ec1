#pragma once

#include <functional>
#include <memory>

#include "model/Area.h"
#include "model/Project.h"

class BackendStandIn;
class LiveDevice;
class RealtimeChannel;

// Two installations of company "acme" on one backend stand-in, each composed as the application is: Ann
// and Bob, each signed in on a device of their own. Ann's audit, open to team editing, and its parking lot
// are on the cloud. For a test class whose tests name these as members of their own: startTeam() makes
// them afresh for each test, stopTeam() lets them go.
class LiveTeam
{
public:
    // `annSavesAlso`: more of Ann's rows, saved on her device after the lot and pushed with it.
    bool startTeam(const std::function<void(LiveDevice& ann)>& annSavesAlso = {});
    // The devices go before the stand-in they reach.
    void stopTeam();

    // Bob enters Ann's audit and its lot, as his audit and area screens do; whether his data channel
    // joined.
    bool bobEntersTheLot();
    // The device's channel of the audit's rows.
    RealtimeChannel* dataChannel(LiveDevice& device) const;
    // A change pushed before the device's data channel has joined would never reach it.
    bool dataChannelJoined(LiveDevice& device) const;

    std::unique_ptr<BackendStandIn> m_standIn;
    std::unique_ptr<LiveDevice> m_ann;
    std::unique_ptr<LiveDevice> m_bob;
    Project m_audit;
    Area m_lot;
};
