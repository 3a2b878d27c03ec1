/*
 * Picks one of five fixed colours by list position, wrapping round: positions 1 and 6 match.
 */
#include "ui/collaboration/LiveViewerStack.h"

#include <array>

namespace LiveViewerStack {

QColor positionColor(int position)
{
    static constexpr std::array<QRgb, 5> palette{0xFF4CAF50, 0xFF2196F3, 0xFFFF9800, 0xFF9C27B0, 0xFFE91E63};
    return QColor::fromRgba(palette.at(static_cast<std::size_t>(position % 5)));
}

} // namespace LiveViewerStack
