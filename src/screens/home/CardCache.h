#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>

#include <memory>

#include "screens/home/MyAuditCard.h"
#include "screens/home/TeamAuditCard.h"

// The cards already made, kept across rebuilds of the lists: a search keystroke then shows the
// cards of audits that stay in the result instead of making and measuring them again. A card is
// kept for what it shows, so an audit that changed gets a new one.
class CardCache : public QObject
{
    Q_OBJECT

public:
    explicit CardCache(QObject* owner);
    ~CardCache() override;

    // The kept card for exactly this input, moved into `parent`; null when there is none.
    MyAuditCard* takeOwn(const MyAuditCard::Input& input, bool blocked, QWidget* parent);
    TeamAuditCard* takeTeam(const TeamAuditCard::Input& input, QWidget* parent);
    void keepOwn(const MyAuditCard::Input& input, bool blocked, MyAuditCard* card);
    void keepTeam(const TeamAuditCard::Input& input, TeamAuditCard* card);

    // Before `lists` goes: its cards move aside, cut off from it, and the cards of audits no
    // longer shown go.
    void park(QObject* lists, const QList<Project>& own, const QList<CloudAudit>& team);
    // A card that has left its list: kept aside, cut off from `lists`, when it is the kept card of its
    // audit; deleted otherwise.
    void release(QObject* lists, QWidget* card);
    // A card scrolled far out of view: it goes, and so does its place among the kept cards.
    void forget(QWidget* card);
    // The kept cards of audits no longer shown go.
    void dropUnshown(const QList<Project>& own, const QList<CloudAudit>& team);

    int keptCount() const { return static_cast<int>(m_own.size() + m_team.size()); }

private:
    void parkCard(QObject* lists, QWidget* card);
    bool isKept(QWidget* card) const;

    struct OwnEntry
    {
        MyAuditCard::Input input;
        bool blocked = false;
        QPointer<MyAuditCard> card;
    };
    struct TeamEntry
    {
        TeamAuditCard::Input input;
        QPointer<TeamAuditCard> card;
    };

    std::unique_ptr<QWidget> m_parking;
    QHash<QString, OwnEntry> m_own;
    QHash<QString, TeamEntry> m_team;
};
