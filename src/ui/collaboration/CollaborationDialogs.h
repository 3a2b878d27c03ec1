#pragma once

#include <QWidget>

// The two dialogs of a live session, shared by the home and audit screens. Neither pauses live sync.

// "Collaboration Started": told after a session was opened.
class CollaborationStartedDialog : public QWidget
{
    Q_OBJECT

public:
    CollaborationStartedDialog(const QString& auditName, QWidget* parent);

Q_SIGNALS:
    void finished();
};

// "End Collaboration?": asks before a session is closed; only "End Session" gives true.
class EndCollaborationDialog : public QWidget
{
    Q_OBJECT

public:
    // An empty name reads "this audit" (the audit screen before its audit is loaded).
    EndCollaborationDialog(const QString& auditName, QWidget* parent);

Q_SIGNALS:
    void finished(bool endSession);
};
