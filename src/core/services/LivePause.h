#pragma once

#include <memory>

#include "core/services/LiveSyncService.h"

// Pauses live sync for as long as it lives, so a sheet or dialog sees no live change under it and
// live sync resumes however the flow ends: a return, a failure, or the screen closing meanwhile.
//   LivePause pause(providers.read(liveSyncProvider));
//   auto dialog = showDialog(...);
//   co_await dialog;
class LivePause
{
public:
    explicit LivePause(std::shared_ptr<LiveSyncService> live)
        : m_live(std::move(live))
    {
        m_live->pause();
    }
    ~LivePause() { m_live->resume(); }
    LivePause(const LivePause&) = delete;
    LivePause& operator=(const LivePause&) = delete;

private:
    std::shared_ptr<LiveSyncService> m_live;
};
