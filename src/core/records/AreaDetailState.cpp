/*
 * Derives what the area screen needs from its state: a changed copy, the right to edit, and the
 * summary tiles. The edit right joins the ownership rule with the team rule of projectCanEdit. The
 * summary uses the stored totals when present and otherwise adds up the lists.
 */
#include "core/records/AreaDetailState.h"

#include <cmath>

#include "core/records/AuditOwnership.h"
#include "core/records/ProjectDetailState.h"

// A field left unset in the changes keeps its old value. The totals are carried over as they are,
// so a copy with new lists still sums up from them.
AreaDetailState AreaDetailState::copyWith(Changes changes) const
{
    AreaDetailState next = *this;
    if (changes.area)
        next.area = std::move(changes.area);
    if (changes.project)
        next.project = std::move(changes.project);
    if (changes.fixtures)
        next.fixtures = std::move(*changes.fixtures);
    if (changes.poles)
        next.poles = std::move(*changes.poles);
    if (changes.isLoading)
        next.isLoading = *changes.isLoading;
    return next;
}

bool AreaDetailState::canEditAreaDetail() const
{
    if (!isCloud)
        return true;
    if (!project)
        return false;
    // An empty id counts as unknown, the same as a missing one.
    const bool ownerKnown = (project->deviceId && !project->deviceId->isEmpty())
        || (project->creatorUserId && !project->creatorUserId->isEmpty());
    if (!ownerKnown)
        return false;
    if (deviceTag && AuditOwnership::isCreatedBy(*project, deviceTag, companyUserId))
        return true;
    // Reached also without a device tag, which projectCanEdit lets through.
    return projectCanEdit(*project, deviceTag, companyUserId);
}

namespace {

AreaTotals totalsOf(const QList<Pole>& poles, const QList<Fixture>& fixtures)
{
    AreaTotals totals;
    totals.poles = poles.size();
    totals.fixtures = fixtures.size();
    for (const Pole& pole : poles) {
        totals.poleQuantity += pole.quantity;
        // Widened before multiplying, so the product is formed in 64 bits. A pole row of quantity
        // 3 with 2 heads and 1 flood adds 6 + 3 = 9.
        totals.heads
            += qint64(pole.headsPerPole) * pole.quantity + qint64(pole.floodsPerPole) * pole.quantity;
    }
    for (const Fixture& fixture : fixtures) {
        totals.fixtureQuantity += fixture.quantity;
        totals.lamps += qint64(fixture.lampsPerFixture) * fixture.quantity;
        // A fixture without a wattage adds nothing to the watts but still counts in quantity and
        // lamps.
        totals.watts += fixture.wattage.value_or(0.0) * fixture.quantity;
    }
    return totals;
}

} // namespace

QList<AreaStat> AreaDetailState::summary() const
{
    const AreaTotals sums = totals ? *totals : totalsOf(poles, fixtures);
    if (area && area->areaType == AreaType::exterior) {
        return {{QStringLiteral("Fixtures"), sums.fixtureQuantity, {}},
            {QStringLiteral("Poles"), sums.poleQuantity, {}},
            {QStringLiteral("Heads/Floods"), sums.heads, {}}};
    }
    // A sum too large or not a number shows as none rather than an undefined cast.
    const double rounded = std::isfinite(sums.watts) ? std::round(sums.watts) : 0.0;
    // The bound lies just under the qint64 maximum of about 9.22e18. For example, 149.5 watts
    // rounds to 150.
    const qint64 wholeWatts = std::fabs(rounded) < 9.0e18 ? static_cast<qint64>(rounded) : 0;
    return {{QStringLiteral("Fixtures"), sums.fixtureQuantity, {}}, {QStringLiteral("Lamps"), sums.lamps, {}},
        {QStringLiteral("Watts"), wholeWatts, sums.watts > 0 ? QStringLiteral("W") : QString()}};
}
