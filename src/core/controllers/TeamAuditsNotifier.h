#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>

#include "core/providers/NotifierProvider.h"
#include "core/records/TeamAuditsState.h"

// The team audits read from the company's cloud table, and which creator groups are folded.
class TeamAuditsNotifier : public Notifier<TeamAuditsState>
{
public:
    TeamAuditsState build() override { return {}; }

    // Not signed in, or no backend session yet: no change. A failing cloud read shows as an empty list.
    QCoro::Task<> load();
    // A newer list from the live feed; ignored when it holds the same audits.
    void applyCloudAudits(const QList<CloudAudit>& audits);
    void toggleGroupCollapsed(const QString& creatorName);
    // The device left the company or user the list was read for: nothing of it may stay listed.
    void clear();
};
