#pragma once

#include <QJsonObject>
#include <QString>

// The billing columns of the company's `companies` row that the new-audit flow needs. fromJson throws
// RowError when a column has the wrong type.
struct CompanyBillingInfo
{
    // "prepaid" selects prepaid billing.
    QString billingMode = QStringLiteral("usage");
    // Audit credits left.
    qint64 prepaidCredits = 0;
    // Charge per audit, in dollars.
    double auditRate = 50.0;

    static CompanyBillingInfo fromJson(const QJsonObject& row);

    // Prepaid billing with no credit left (zero, negative, or an empty credit column read as 0).
    bool isPrepaidExhausted() const { return billingMode == QLatin1String("prepaid") && prepaidCredits < 1; }

    bool operator==(const CompanyBillingInfo& other) const = default;
};
