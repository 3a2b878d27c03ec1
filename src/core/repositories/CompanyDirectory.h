#pragma once

#include <QCoroTask>
#include <QSet>
#include <QString>

#include <optional>

#include "model/AccessType.h"
#include "model/Company.h"
#include "model/CompanyUser.h"
#include "model/Result.h"

class AuditCloudClient;

// The shared cloud tables of companies and their users, as the login, the e-mail check and company
// validation read them. Every value travels as a filter value, encoded by the client, never as query text.
class CompanyDirectory
{
public:
    struct Member
    {
        Company company;
        CompanyUser user;
    };

    struct Access
    {
        AccessType accessType = AccessType::full;
        QSet<QString> allowedProjectIds;
        bool isCompanyAdmin = false;
    };

    // cloud may be null before the backend client exists; every read then fails.
    explicit CompanyDirectory(AuditCloudClient* cloud);

    // The active company with this code and its active user with this e-mail (both normalised here);
    // none when either is missing. The Error of a read that failed (no client, no network, a refusal, a
    // row this version cannot read) is never taken for a missing one.
    QCoro::Task<Result<std::optional<Member>>> findCompanyUser(QString companyCode, QString email);
    // The user's access; none when the row is missing or any read fails.
    QCoro::Task<std::optional<Access>> fetchCompanyUserAccess(QString companyUserId);
    // The audits a limited user may see; empty when the read fails.
    QCoro::Task<QSet<QString>> fetchAccessibleProjectIds(QString companyUserId);
    // The same, but none when the read fails, for a caller that keeps the grants it has.
    QCoro::Task<std::optional<QSet<QString>>> readAccessibleProjectIds(QString companyUserId);
    // Whether the company exists and is active (a missing row or a null flag counts as inactive), or the
    // Error of the read.
    QCoro::Task<Result<bool>> fetchCompanyActive(QString companyId);

private:
    AuditCloudClient* m_cloud;
};
