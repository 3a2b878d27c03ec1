/*
 * Composes short English texts from a number or a query; where a count is worded, only exactly 1
 * takes the singular, so 0 reads as plural.
 */
#include "screens/home/HomeTexts.h"

#include <cmath>

namespace HomeTexts {

namespace {
// Adds a bare "s", so it fits only nouns with a regular plural: 0 gives "0 audits".
QString plural(int count, const QString& noun)
{
    return QString::number(count) + QLatin1Char(' ') + noun + (count == 1 ? QString() : QStringLiteral("s"));
}
} // namespace

QString auditCount(int count)
{
    return plural(count, QStringLiteral("audit"));
}

QString viewingThisAudit(int count)
{
    return plural(count, QStringLiteral("team member")) + QStringLiteral(" viewing this audit");
}

QString teamMembersOnline(int count)
{
    return plural(count, QStringLiteral("team member")) + QStringLiteral(" online");
}

QString limitedAccessTooltip(int allowedProjects)
{
    return QStringLiteral("Limited access: ") + plural(allowedProjects, QStringLiteral("project"))
        + QStringLiteral(" available");
}

QString noResultsFor(const QString& trimmedQuery)
{
    return QStringLiteral("No results for \"") + trimmedQuery + QLatin1Char('"');
}

QString unreadableAudits(int count)
{
    // The verb changes with the count as well, so plural() alone could not form this sentence.
    return count == 1 ? QStringLiteral("1 audit could not be read and is not shown.")
                      : QStringLiteral("%1 audits could not be read and are not shown.").arg(count);
}

QString overageRate(double rate)
{
    // Halves round away from zero, so 49.5 gives "$50".
    return QLatin1Char('$') + QString::number(std::round(rate), 'f', 0);
}

} // namespace HomeTexts
