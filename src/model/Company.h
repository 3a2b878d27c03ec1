#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

// A row of the shared cloud table `companies`. fromJson throws RowError for a row it cannot read.
struct Company
{
    QString id{};
    QString name{};
    // The company code that users type at login.
    QString accessCode{};
    // The prefix of the company's cloud tables.
    QString databaseSchema{};
    bool isActive = true;
    QDateTime createdAt{};

    static Company fromJson(const QJsonObject& row);
    QJsonObject toJson() const;

    bool operator==(const Company& other) const;
};
