#pragma once

#include <QStringList>
#include <QWidget>

#include "model/CloudAudit.h"

// The details of a team audit, opened from its card: who made it, where, its state, who views it,
// and how this user may open it.
class TeamAuditDetailsSheet : public QWidget
{
    Q_OBJECT

public:
    // `canOpen`: the home screen offers opening only for audits that allow team editing.
    TeamAuditDetailsSheet(
        const CloudAudit& audit, const QStringList& viewerNames, bool canOpen, QWidget* parent);

Q_SIGNALS:
    // The sheet closes first; then the audit is opened when an open action was given.
    void closeRequested();
    void openRequested();
};
