/*
 * Turns poles, fixtures, counts and statistics into the short display strings of the area screen.
 * The functions keep no state and work from their arguments alone, so they can be called in
 * whatever order suits the caller. Lines with optional parts are collected in a QStringList and
 * joined at the end, which keeps a part that is left out from leaving a stray separator behind.
 */
#include "screens/area/AreaTexts.h"

#include <QStringList>

#include "core/records/AreaDetailState.h"
#include "model/Fixture.h"
#include "model/Pole.h"

namespace {

const QString kDot = QStringLiteral(" · ");

// Rounds to the nearest whole number for display, so 24.6 gives "25"; format 'f' keeps large
// values out of exponent notation.
QString wholeNumber(double value)
{
    return QString::number(value, 'f', 0);
}

} // namespace

namespace AreaTexts {

QString poleKindLine(const Pole& pole)
{
    return Pole::materialLabel(pole.material) + kDot
        + (pole.height ? wholeNumber(*pole.height) : QStringLiteral("?")) + QStringLiteral("ft");
}

QString poleHeadsLine(const Pole& pole)
{
    // One head, no floods: "1H · LED". The floods go in before the technology, so the order of the
    // appends is the order on screen.
    QStringList parts{QString::number(pole.headsPerPole) + QLatin1Char('H')};
    if (pole.floodsPerPole >= 1)
        parts << QString::number(pole.floodsPerPole) + QLatin1Char('F');
    parts << Pole::technologyLabel(pole.headTechnology);
    return parts.join(kDot);
}

QString fixtureKindLine(const Fixture& fixture)
{
    return Fixture::fixtureTypeLabel(fixture.fixtureType);
}

QString fixtureLampsLine(const Fixture& fixture)
{
    QStringList parts{Fixture::lampTechnologyLabel(fixture.lampTechnology),
        QString::number(fixture.lampsPerFixture) + QLatin1Char('L')};
    if (fixture.wattage)
        parts << wholeNumber(*fixture.wattage) + QLatin1Char('W');
    return parts.join(kDot);
}

QString statValue(const AreaStat& stat)
{
    return stat.value < 1 ? QStringLiteral("—") : QString::number(stat.value) + stat.unit;
}

QString tabLabel(const QString& noun, qsizetype count)
{
    return noun + QStringLiteral(" (") + QString::number(count) + QLatin1Char(')');
}

QString fixtureCaption(qsizetype count)
{
    return QString::number(count) + QStringLiteral(" fixture")
        + (count == 1 ? QString() : QStringLiteral("s"));
}

// The plural is made by adding "s" to kind, so it has to be a singular noun that takes one: 3 and
// "pole" give "3 poles will be removed".
QString deleteSubtitle(int quantity, const QString& kind)
{
    if (quantity < 2)
        return {};
    return QString::number(quantity) + QLatin1Char(' ') + kind + QStringLiteral("s will be removed");
}

QString templatesAvailable(qsizetype count)
{
    return QString::number(count) + QStringLiteral(" template")
        + (count == 1 ? QString() : QStringLiteral("s")) + QStringLiteral(" available");
}

QString templateSummary(const Pole& pole)
{
    // A missing height is dropped here, where poleKindLine puts "?" in its place, and the floods
    // are not mentioned.
    QStringList parts{Pole::materialLabel(pole.material)};
    if (pole.height)
        parts << wholeNumber(*pole.height) + QStringLiteral("ft");
    parts << QString::number(pole.headsPerPole) + QLatin1Char('H')
          << Pole::technologyLabel(pole.headTechnology);
    return parts.join(QStringLiteral(" • "));
}

QString templateSummary(const Fixture& fixture)
{
    return QStringList{Fixture::fixtureTypeLabel(fixture.fixtureType),
        Fixture::lampTechnologyLabel(fixture.lampTechnology),
        QString::number(fixture.lampsPerFixture) + QLatin1Char('L')}
        .join(QStringLiteral(" • "));
}

QString noTemplatesMessage(bool isPole)
{
    return isPole
        ? QStringLiteral("You haven't saved any pole templates yet. Create templates while adding "
                         "poles to quickly reuse them.")
        : QStringLiteral("You haven't saved any fixture templates yet. Create templates while adding "
                         "fixtures to quickly reuse them.");
}

QString collaborationRequired(const QString& owner)
{
    return QStringLiteral("Collaboration must be active to make changes. Ask ") + owner
        + QStringLiteral(" to start a live session.");
}

} // namespace AreaTexts
