#pragma once

#include <algorithm>

// How the viewers of an audit card are drawn: at most three bubbles, then one "+n" circle.
struct ViewerBubbles
{
    int bubbles = 0;
    int overflow = 0; // the n of "+n"; 0 means no extra circle

    static constexpr int kMaxBubbles = 3;

    static ViewerBubbles forViewers(int viewers)
    {
        const int shown = std::clamp(viewers, 0, kMaxBubbles);
        return {shown, std::max(0, viewers - kMaxBubbles)};
    }
};
