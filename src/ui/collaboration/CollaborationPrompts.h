#pragma once

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include "ui/overlays/Overlays.h"

// "Collaboration Started" for the audit; returns when it is closed.
QCoro::Task<> showCollaborationStartedDialog(QWidget* from, QString auditName);
// "End Collaboration?"; true only for "End Session". An empty name reads "this audit".
QCoro::Task<bool> askEndCollaboration(QWidget* from, QString auditName);
