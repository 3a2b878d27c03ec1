#pragma once

#include <QStringList>

#include "model/CloudAudit.h"
#include "screens/home/CardItems.h"

// The card of a team audit; a tap opens its details sheet. It draws its texts, tile and chips itself.
class TeamAuditCard : public PaintedBox
{
    Q_OBJECT

public:
    struct Input
    {
        CloudAudit audit;
        QStringList viewerNames;
        bool showCreator = false; // the grouped list names the creator in its group header

        bool operator==(const Input&) const = default;
    };

    TeamAuditCard(const Input& input, QWidget* parent);

    const Input& input() const { return m_input; }

    // Live: a session is active on an audit that allows team editing.
    static bool isLive(const CloudAudit& audit)
    {
        return audit.isCollaborationActive && audit.allowTeamEditing;
    }

private:
    Input m_input;
};
