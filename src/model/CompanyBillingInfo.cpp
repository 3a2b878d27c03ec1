/*
 * Reads the billing columns through CloudRow, giving absent ones the same defaults as the struct's
 * members.
 */
#include "model/CompanyBillingInfo.h"

#include "model/CloudRow.h"

CompanyBillingInfo CompanyBillingInfo::fromJson(const QJsonObject& json)
{
    const CloudRow row(json);
    CompanyBillingInfo info;
    // The default replaces an absent or null mode; an empty text is kept as it is.
    info.billingMode = row.optText(QStringLiteral("billing_mode")).value_or(QStringLiteral("usage"));
    info.prepaidCredits = row.integerOr(QStringLiteral("prepaid_credits"), 0);
    info.auditRate = row.optReal(QStringLiteral("audit_rate")).value_or(50.0);
    return info;
}
