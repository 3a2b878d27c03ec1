#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include "model/AccessType.h"

// A row of the shared cloud table `company_users`: one user of one company. fromJson throws RowError
// for a row it cannot read.
struct CompanyUser
{
    // The company user id.
    QString id{};
    QString email{};
    QString companyId{};
    bool isActive = true;
    bool isCompanyAdmin = false;
    AccessType accessType = AccessType::full;
    QDateTime createdAt{};

    static CompanyUser fromJson(const QJsonObject& row);
    QJsonObject toJson() const;

    bool operator==(const CompanyUser& other) const;
};
