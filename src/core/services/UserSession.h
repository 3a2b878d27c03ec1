#pragma once

#include <QString>

// The signed-in user, as the account service stores it under the secure-store key auth_session.
struct UserSession
{
    QString userId;
    QString email;
    QString fullName; // may be empty
    bool isCompanyAdmin = false;
    QString companyId;
    QString companyName;
    QString companyCode;
    QString databaseSchema;

    bool operator==(const UserSession&) const = default;
};
