#pragma once

#include <QColor>

// Geometry of the avatar stack in the "LIVE" badge: 20-pixel avatars, each 14 pixels right of the
// previous one, at most three and then a grey "+n" circle.
namespace LiveViewerStack {

constexpr int kAvatarSize = 20;
constexpr int kStep = 14;
constexpr int kMaxAvatars = 3;

// 14 x viewers + 6, but never wider than the stack with its "+n" circle (48).
constexpr int width(int viewers)
{
    return viewers > kMaxAvatars ? kStep * kMaxAvatars + 6 : kStep * viewers + 6;
}

// The number shown after "+" when there are more viewers than avatars, else 0.
constexpr int overflow(int viewers)
{
    return viewers > kMaxAvatars ? viewers - kMaxAvatars : 0;
}

// Colour of a viewer by position in the viewers list (live badge and live-session sheet).
QColor positionColor(int position);

} // namespace LiveViewerStack
