#pragma once

#include <QStringList>

#include "model/Project.h"
#include "screens/home/CardItems.h"

// The card of an own audit: building tile, name, details, status, viewers, Edit and Delete, and
// the owner's start or end of a live session. It only shows and reports taps. It draws its texts, tile
// and chip itself; its buttons are its only child widgets.
class MyAuditCard : public PaintedBox
{
    Q_OBJECT

public:
    struct Input
    {
        Project project;
        QStringList viewerNames;
        bool canStartCollaboration = false; // the audit allows team editing
        bool canEndCollaboration = false; // its session is active
        bool isConfigured = false;

        bool operator==(const Input&) const = default;
    };

    MyAuditCard(const Input& input, QWidget* parent);

    const QString& projectId() const { return m_input.project.id; }
    const Input& input() const { return m_input; }

Q_SIGNALS:
    void openRequested();
    void deleteRequested();
    void startCollaborationRequested();
    void endCollaborationRequested();

private:
    Input m_input;
};
