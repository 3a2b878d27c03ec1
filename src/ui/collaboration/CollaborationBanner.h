#pragma once

#include <QColor>
#include <QString>

#include <optional>

#include "ui/widgets/TintedBox.h"

// The banner of the audit screen that tells whether this user may edit the audit now.
class CollaborationBanner : public TintedBox
{
    Q_OBJECT

public:
    struct Input
    {
        bool isTeamAudit = false; // opened from the Team Audits list
        bool hasProject = false;
        bool sessionActive = false;
        bool allowTeamEditing = false;
        bool isOwner = false;
        std::optional<QString> creatorName;
    };

    enum class Kind { teamViewOnly, ownerMayStart, viewOnlyAskOwner, live };

    struct Look
    {
        Kind kind;
        QColor accent;
        QString title;
        QString subtitle; // empty: none
        QString button; // empty: none
    };

    static bool isShown(const Input& input);
    static Look lookFor(const Input& input);

    CollaborationBanner(const Input& input, QWidget* parent);

Q_SIGNALS:
    // "Start" for the owner of an audit that allows team editing, "End" for the owner of a live one.
    void startRequested();
    void endRequested();
};
