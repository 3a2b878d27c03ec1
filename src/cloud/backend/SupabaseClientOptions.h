#pragma once

#include <QDateTime>

#include <chrono>
#include <functional>
#include <vector>

// Timings of the realtime socket; tests shorten them instead of sleeping.
struct RealtimeOptions
{
    std::chrono::milliseconds heartbeatInterval{25000};
    std::chrono::milliseconds pushTimeout{10000};
    // An attempt to open the socket that is not through its handshake by then is given up and retried.
    std::chrono::milliseconds connectTimeout{30000};
    // Waits before each reconnect (and channel rejoin) attempt; the last one repeats.
    std::vector<std::chrono::milliseconds> reconnectDelays{std::chrono::milliseconds(1000),
        std::chrono::milliseconds(2000), std::chrono::milliseconds(5000), std::chrono::milliseconds(10000)};
};

struct SupabaseClientOptions
{
    // Current time in UTC; the session's expiry is judged by it.
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTimeUtc(); };
    // A session with less than this left is refreshed before the next call.
    int refreshMarginSeconds = 30;
    // A signed-in session is also refreshed on a timer ahead of its expiry, so that realtime channels,
    // which make no calls of their own, always hold a live token.
    bool autoRefreshToken = true;
    // After a refresh that failed for want of an answer, the timer tries again this much later.
    std::chrono::milliseconds refreshRetryDelay{5000};
    std::chrono::milliseconds requestTimeout{30000};
    RealtimeOptions realtime;
};
