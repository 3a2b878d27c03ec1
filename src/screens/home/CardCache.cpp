#include "screens/home/CardCache.h"

#include <QSet>
#include <QWidget>

#include "screens/home/FocusHandover.h"

namespace {
// A kept card starts unplaced, as a new one does, so its list does not take its old place for
// its new one.
template <typename Card> Card* reuse(Card* card, QWidget* parent)
{
    card->setParent(parent);
    card->move(0, 0);
    return card;
}

// A card can go while a tap on it is still being delivered. A parked one is out of the screen already:
// taking it out again would restyle it for nothing, as every move to another parent does.
void drop(QWidget* card, const QWidget* parking)
{
    if (card && card->parentWidget() == parking) {
        card->deleteLater();
    } else {
        retireRow(card);
    }
}
} // namespace

CardCache::CardCache(QObject* owner)
    : QObject(owner)
    , m_parking(std::make_unique<QWidget>())
{
    // Parked cards sit outside the screen's tree, so nothing that walks the screen finds them.
    m_parking->setObjectName(QStringLiteral("home_card_parking"));
}

CardCache::~CardCache() = default;

MyAuditCard* CardCache::takeOwn(const MyAuditCard::Input& input, bool blocked, QWidget* parent)
{
    auto it = m_own.find(input.project.id);
    if (it == m_own.end() || !it->card || it->card->parentWidget() != m_parking.get()) {
        return nullptr;
    }
    if (it->blocked != blocked || it->input != input) {
        drop(it->card, m_parking.get());
        m_own.erase(it);
        return nullptr;
    }
    return reuse(it->card.data(), parent);
}

TeamAuditCard* CardCache::takeTeam(const TeamAuditCard::Input& input, QWidget* parent)
{
    auto it = m_team.find(input.audit.id);
    if (it == m_team.end() || !it->card || it->card->parentWidget() != m_parking.get()) {
        return nullptr;
    }
    if (it->input != input) {
        drop(it->card, m_parking.get());
        m_team.erase(it);
        return nullptr;
    }
    return reuse(it->card.data(), parent);
}

void CardCache::keepOwn(const MyAuditCard::Input& input, bool blocked, MyAuditCard* card)
{
    OwnEntry& entry = m_own[input.project.id];
    if (entry.card && entry.card != card && entry.card->parentWidget() == m_parking.get()) {
        drop(entry.card, m_parking.get());
    }
    entry = {input, blocked, card};
}

void CardCache::keepTeam(const TeamAuditCard::Input& input, TeamAuditCard* card)
{
    TeamEntry& entry = m_team[input.audit.id];
    if (entry.card && entry.card != card && entry.card->parentWidget() == m_parking.get()) {
        drop(entry.card, m_parking.get());
    }
    entry = {input, card};
}

void CardCache::parkCard(QObject* lists, QWidget* card)
{
    if (card->parentWidget() != m_parking.get()) {
        // Its taps belonged to the lists that made it; the next lists connect their own.
        QObject::disconnect(card, nullptr, lists, nullptr);
        card->setParent(m_parking.get());
    }
}

void CardCache::park(QObject* lists, const QList<Project>& own, const QList<CloudAudit>& team)
{
    for (const OwnEntry& entry : std::as_const(m_own)) {
        if (entry.card) {
            parkCard(lists, entry.card);
        }
    }
    for (const TeamEntry& entry : std::as_const(m_team)) {
        if (entry.card) {
            parkCard(lists, entry.card);
        }
    }
    dropUnshown(own, team);
}

bool CardCache::isKept(QWidget* card) const
{
    // Looked up by the card's own audit: a scan of every entry per released card grew with the square.
    if (const auto* own = qobject_cast<MyAuditCard*>(card)) {
        const auto it = m_own.constFind(own->projectId());
        return it != m_own.constEnd() && it->card == card;
    }
    if (const auto* team = qobject_cast<TeamAuditCard*>(card)) {
        const auto it = m_team.constFind(team->input().audit.id);
        return it != m_team.constEnd() && it->card == card;
    }
    return false;
}

void CardCache::release(QObject* lists, QWidget* card)
{
    if (isKept(card)) {
        parkCard(lists, card);
    } else {
        drop(card, m_parking.get());
    }
}

void CardCache::forget(QWidget* card)
{
    if (isKept(card)) {
        if (const auto* own = qobject_cast<MyAuditCard*>(card)) {
            m_own.remove(own->projectId());
        } else if (const auto* team = qobject_cast<TeamAuditCard*>(card)) {
            m_team.remove(team->input().audit.id);
        }
    }
    drop(card, m_parking.get());
}

void CardCache::dropUnshown(const QList<Project>& own, const QList<CloudAudit>& team)
{
    // The cache holds the cards made so far, a few dozen against lists of thousands: the lists are looked
    // up in it rather than gathered into sets of their own.
    QSet<QString> ownIds;
    if (!m_own.isEmpty()) {
        for (const Project& project : own) {
            if (m_own.contains(project.id)) {
                ownIds.insert(project.id);
            }
        }
    }
    QSet<QString> teamIds;
    if (!m_team.isEmpty()) {
        for (const CloudAudit& audit : team) {
            if (m_team.contains(audit.id)) {
                teamIds.insert(audit.id);
            }
        }
    }
    for (auto it = m_own.begin(); it != m_own.end();) {
        const bool keep = it->card && ownIds.contains(it.key());
        if (!keep) {
            drop(it->card, m_parking.get());
        }
        it = keep ? std::next(it) : m_own.erase(it);
    }
    for (auto it = m_team.begin(); it != m_team.end();) {
        const bool keep = it->card && teamIds.contains(it.key());
        if (!keep) {
            drop(it->card, m_parking.get());
        }
        it = keep ? std::next(it) : m_team.erase(it);
    }
}
