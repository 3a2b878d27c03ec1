#pragma once

#include <QString>

// The signed-in company's part of the cloud: every company table is named by its schema, "_" and the
// table name (the poles of schema S are S_poles). Shared tables such as companies carry no prefix.
struct CloudScope
{
    QString companyId;
    QString schema;

    QString tableName(const QString& table) const { return schema + u'_' + table; }

    friend bool operator==(const CloudScope&, const CloudScope&) = default;
};

// Names of the company tables, for CloudScope::tableName.
namespace CloudTable {
inline const QString projects = QStringLiteral("projects");
inline const QString areas = QStringLiteral("areas");
inline const QString poles = QStringLiteral("poles");
inline const QString poleFloods = QStringLiteral("pole_floods");
inline const QString fixtures = QStringLiteral("fixtures");
inline const QString poleTemplates = QStringLiteral("pole_templates");
inline const QString fixtureTemplates = QStringLiteral("fixture_templates");
inline const QString photos = QStringLiteral("photos");
} // namespace CloudTable
