/*
 * Builds the short English phrases shown for an audit and its areas: compact numbers, relative
 * dates, counted nouns, refusals and area captions. The functions keep no state and can be called
 * in any order. Sentences that mention a quantity go through countOf, so singular and plural are
 * settled in one place.
 */
#include "screens/project/ProjectTexts.h"

#include <QStringList>

#include "model/Area.h"

namespace ProjectTexts {

QString compactNumber(qint64 n)
{
    // Negative values also leave here, printed in full.
    if (n < 1000)
        return QString::number(n);
    // Exact thousands skip the decimal: 2000 gives "2k", while 1500 falls through to "1.5k".
    if (n % 1000 == 0)
        return QString::number(n / 1000) + QLatin1Char('k');
    return QString::number(static_cast<double>(n) / 1000.0, 'f', 1) + QLatin1Char('k');
}

QString relativeDate(const QDateTime& time, const QDateTime& now)
{
    // Counts whole 24-hour spans, not calendar dates, and the division drops the remainder: 47
    // hours gives 1.
    const qint64 days = time.msecsTo(now) / (24LL * 60 * 60 * 1000);
    if (days == 0)
        return QStringLiteral("today");
    if (days == 1)
        return QStringLiteral("yesterday");
    if (days >= 2 && days <= 6)
        return QString::number(days) + QStringLiteral("d ago");
    // Reached from seven days on, and for times a full day or more ahead of now. The date is the
    // local one, without a year.
    const QDate date = time.toLocalTime().date();
    return QStringLiteral("%1/%2").arg(date.month()).arg(date.day());
}

QString countOf(qint64 count, const QString& noun)
{
    // Only an "s" is added, so the noun must be singular with a regular plural: 0 gives "0 areas",
    // 1 gives "1 area".
    return QString::number(count) + QLatin1Char(' ') + noun + (count == 1 ? QString() : QStringLiteral("s"));
}

QString unreadableAreas(qint64 count)
{
    return countOf(count, QStringLiteral("area"))
        + (count == 1 ? QStringLiteral(" could not be read and is not shown.")
                      : QStringLiteral(" could not be read and are not shown."));
}

QString deleteNote(qint64 count, const QString& kind)
{
    // With nothing to delete the result is empty, not "0 areas will also be deleted".
    if (count < 1)
        return {};
    return countOf(count, kind) + QStringLiteral(" will also be deleted");
}

QString ownerName(const QString& creatorName)
{
    return creatorName.isEmpty() ? QStringLiteral("the owner") : creatorName;
}

QString addAreaRefusal(const QString& owner)
{
    return QStringLiteral("Collaboration must be active to add areas. Ask ") + owner
        + QStringLiteral(" to start a live session.");
}

QString deleteAreaRefusal(const QString& owner)
{
    return QStringLiteral("Collaboration must be active to delete areas. Ask ") + owner
        + QStringLiteral(" to start a live session.");
}

QString editRefusal(const QString& owner)
{
    return QStringLiteral("Collaboration must be active to edit. Ask ") + owner
        + QStringLiteral(" to start a live session.");
}

QString ownerOnlyEditRefusal()
{
    return QStringLiteral("Only the audit owner can edit project details");
}

QString areaSubtitle(const Area& area, qint64 fixtureCount, qint64 poleCount)
{
    switch (area.areaType) {
    case AreaType::electricalPanel: {
        QStringList parts;
        for (const QString& label :
            {area.panelVoltageLabel(), area.panelAmperageLabel(), area.panelPhaseLabel()}) {
            // A label that is just an em dash is left out of the joined line; if all three are,
            // the generic name below stands in.
            if (label != QStringLiteral("\u2014"))
                parts.append(label);
        }
        return parts.isEmpty() ? QStringLiteral("Electrical Panel") : parts.join(QStringLiteral(" \u00B7 "));
    }
    case AreaType::exterior:
        return countOf(poleCount, QStringLiteral("pole"));
    case AreaType::interior: {
        QStringList parts;
        // The floor is optional; without it the subtitle is the fixture count alone, with no
        // separator.
        if (area.floor)
            parts.append(*area.floor);
        parts.append(countOf(fixtureCount, QStringLiteral("fixture")));
        return parts.join(QStringLiteral(" \u00B7 "));
    }
    }
    return {};
}

QString areaTypeChipText(AreaType type)
{
    switch (type) {
    case AreaType::electricalPanel:
        return QStringLiteral("Panel");
    case AreaType::exterior:
        return QStringLiteral("Exterior");
    case AreaType::interior:
        return QStringLiteral("Interior");
    }
    // Reached only by a value outside the cases above; without a default, compilers can warn when
    // a new type is not handled.
    return {};
}

} // namespace ProjectTexts
