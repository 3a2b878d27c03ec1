/*
 * Copies an area's detail state with replaced fields, decides whether the area may be edited and
 * sums its fixtures and poles into display figures. The totals are worked out from the lists at
 * each call, so they follow whatever lists the state holds.
 */
#include "core/state/AreaDetailState.h"

#include <cmath>

#include "core/state/AuditOwnership.h"
#include "core/state/ProjectDetailState.h"

AreaDetailState AreaDetailState::copyWith(Changes changes) const
{
    AreaDetailState next = *this;
    // An unset change keeps the current value, so a copy can replace the area or project but not
    // clear it.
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
    const bool ownerKnown = (project->deviceId && !project->deviceId->isEmpty())
        || (project->creatorUserId && !project->creatorUserId->isEmpty());
    // Must come before the creator check, which answers true for a project that has no device id.
    if (!ownerKnown)
        return false;
    // The tag is tested first because isCreatedBy can answer true without one.
    if (deviceTag && AuditOwnership::isCreatedBy(*project, deviceTag, companyUserId))
        return true;
    return projectCanEdit(*project, deviceTag, companyUserId);
}

QList<AreaStat> AreaDetailState::summary() const
{
    qint64 fixtureQuantity = 0;
    for (const Fixture& fixture : fixtures)
        fixtureQuantity += fixture.quantity;
    if (area && area->areaType == AreaType::exterior) {
        qint64 poleQuantity = 0;
        qint64 heads = 0;
        for (const Pole& pole : poles) {
            poleQuantity += pole.quantity;
            // Widened to 64 bits before multiplying: 3 poles with 2 heads and 1 flood each add 6 +
            // 3 = 9.
            heads += qint64(pole.headsPerPole) * pole.quantity + qint64(pole.floodsPerPole) * pole.quantity;
        }
        return {{QStringLiteral("Fixtures"), fixtureQuantity, {}}, {QStringLiteral("Poles"), poleQuantity, {}},
            {QStringLiteral("Heads/Floods"), heads, {}}};
    }
    qint64 lamps = 0;
    double watts = 0;
    for (const Fixture& fixture : fixtures) {
        lamps += qint64(fixture.lampsPerFixture) * fixture.quantity;
        watts += fixture.wattage.value_or(0.0) * fixture.quantity;
    }
    // A sum too large or not a number shows as none rather than an undefined cast.
    const double rounded = std::isfinite(watts) ? std::round(watts) : 0.0;
    // The bound lies below the qint64 limit of about 9.22e18, so the cast stays defined; larger
    // sums show 0.
    const qint64 wholeWatts = std::fabs(rounded) < 9.0e18 ? static_cast<qint64>(rounded) : 0;
    return {{QStringLiteral("Fixtures"), fixtureQuantity, {}}, {QStringLiteral("Lamps"), lamps, {}},
        {QStringLiteral("Watts"), wholeWatts, watts > 0 ? QStringLiteral("W") : QString()}};
}
