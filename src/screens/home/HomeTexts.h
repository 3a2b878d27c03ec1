#pragma once

#include <QString>

// The counted and composed texts of the home screen, kept together so that their plural rules agree.
namespace HomeTexts {

// "1 audit", "3 audits".
QString auditCount(int count);
// "1 team member viewing this audit", "2 team members viewing this audit".
QString viewingThisAudit(int count);
// Tooltip of the online chip: "1 team member online", "4 team members online".
QString teamMembersOnline(int count);
// Tooltip of the limited-access chip: "Limited access: 1 project available".
QString limitedAccessTooltip(int allowedProjects);
// The empty search result: No results for "<query as typed>".
QString noResultsFor(const QString& trimmedQuery);
// Above the own audits when some could not be read: "1 audit could not be read and is not shown."
QString unreadableAudits(int count);
// The overage rate of the prepaid notice, without decimals: 49.6 reads "$50".
QString overageRate(double rate);

} // namespace HomeTexts
