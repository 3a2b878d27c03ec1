#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

// The template library of one audit, replaced whole on every change. Rows stay as the stores give them:
// local rows with the local columns (`poleData`), cloud rows with the cloud columns (`pole_data`,
// `created_by_id`).
struct TemplateLibraryState
{
    QList<QVariantMap> localFixtureTemplates;
    QList<QVariantMap> localPoleTemplates;
    QList<QJsonObject> cloudFixtureTemplates;
    QList<QJsonObject> cloudPoleTemplates;
    bool isLoading = true;
    // The company's templates are being read; the device's are on screen already.
    bool isLoadingCloud = false;
    // The last read of the company's templates failed: the ones listed are those read before it.
    bool cloudFailed = false;
    bool isCompanyAdmin = false;
    // Signed in to a company, so global templates are shown and can be made.
    bool cloudEnabled = false;
    std::optional<QString> deviceTag;
    std::optional<QString> userName;
    std::optional<QString> companyUserId;
};

enum class TemplateKind { pole, fixture };
