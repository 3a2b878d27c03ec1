#pragma once

#include <QDate>
#include <QDateTime>

#include <optional>

#include "model/Project.h"
#include "ui/widgets/TintedBox.h"

class PhosphorIcon;
class PlainLabel;
class ProjectNotesView;
class QGridLayout;
struct TextStyle;

// The audit's card at the top of the audit screen: its status and building type, where it is, its size,
// utility and client, when it was completed and its notes. setProject brings it up to date in place, so
// the notes keep the keyboard focus and their scroll position through a live change.
class ProjectCard : public TintedBox
{
    Q_OBJECT

public:
    explicit ProjectCard(QWidget* parent = nullptr);

    // `now` dates the completion line ("Completed yesterday"); a new day redraws it.
    void setProject(const Project& project, const QDateTime& now);

private:
    // An icon and its text on one line: the facts of the card.
    struct Fact
    {
        QWidget* row = nullptr;
        PlainLabel* text = nullptr;
    };
    Fact makeFact(char32_t icon, const TextStyle& style, QRgb iconColor, QWidget* parent);
    static void showFact(const Fact& fact, const std::optional<QString>& text);

    std::optional<Project> m_shown;
    QDate m_shownDay;
    TintedBox* m_status;
    PhosphorIcon* m_statusIcon = nullptr;
    PlainLabel* m_statusLabel = nullptr;
    AuditStatus m_statusShown = AuditStatus::draft;
    PhosphorIcon* m_buildingIcon;
    PlainLabel* m_buildingLabel;
    QWidget* m_location;
    QGridLayout* m_locationGrid;
    PlainLabel* m_address;
    PlainLabel* m_locality;
    QWidget* m_details;
    Fact m_size;
    Fact m_utility;
    Fact m_client;
    Fact m_completed;
    TintedBox* m_notes;
    ProjectNotesView* m_notesView;
};
