#pragma once

#include <QString>
#include <QWidget>
#include <QCoroTask>

#include "ui/overlays/Overlays.h"

// The dark panel dialogs of the home and audit screens: at most 420 pixels wide, over a black barrier
// at 70 %, with the scale-and-fade of panels.
DialogOptions panelDialogOptions();

// "Collaboration Started" for the audit; returns when it is closed.
QCoro::Task<> showCollaborationStartedDialog(QWidget* from, QString auditName);
// "End Collaboration?"; true only for "End Session". An empty name reads "this audit".
QCoro::Task<bool> askEndCollaboration(QWidget* from, QString auditName);
