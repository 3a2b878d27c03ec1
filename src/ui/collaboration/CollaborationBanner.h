#pragma once

#include <QColor>
#include <QString>

#include <optional>

#include "ui/widgets/TintedBox.h"

class PlainLabel;

// The banner of the audit screen that tells whether this user may edit the audit now. setInput redraws it
// in place, so its button keeps the keyboard focus through a live change.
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

    void setInput(const Input& input);

Q_SIGNALS:
    // "Start" for the owner of an audit that allows team editing, "End" for the owner of a live one.
    void startRequested();
    void endRequested();

private:
    Kind m_kind = Kind::teamViewOnly;
    // The view-only eye stands alone; the other kinds' glyphs sit in a tinted circle.
    PlainLabel* m_glyph;
    TintedBox* m_circle;
    PlainLabel* m_circleGlyph;
    PlainLabel* m_title;
    PlainLabel* m_subtitle;
    TintedBox* m_button;
    PlainLabel* m_buttonGlyph = nullptr;
    PlainLabel* m_buttonText;
};
