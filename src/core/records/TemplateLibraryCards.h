#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

#include "core/records/TemplateLibraryState.h"

struct TemplateSpecChip
{
    QString text;
    bool highlighted = false;

    bool operator==(const TemplateSpecChip&) const = default;
};

// What one card of the library shows and allows, read from one template row.
struct TemplateCardModel
{
    TemplateKind kind = TemplateKind::pole;
    bool isGlobal = false;
    QString id;
    QString name;
    QString summaryCode;
    std::optional<QString> creatorName; // global templates only
    QList<TemplateSpecChip> chips;
    bool canDelete = false;
    bool canMakeGlobal = false;
    // A global template this user shared: it may be made local again.
    bool isOwn = false;
    // The row as the store gave it, for the card's actions.
    QVariantMap localRow;
    QJsonObject cloudRow;

    bool operator==(const TemplateCardModel&) const = default;
};

// The cards of one tab, local ones then global ones, each in list order. A row that cannot be read
// (data that is no JSON object, names unknown columns or holds values the record refuses) gets no card
// and is logged; the rest of the library shows.
struct TemplateTab
{
    QList<TemplateCardModel> local;
    QList<TemplateCardModel> global;

    int count() const { return static_cast<int>(local.size() + global.size()); }
    bool isEmpty() const { return local.isEmpty() && global.isEmpty(); }
};

TemplateTab templateTab(const TemplateLibraryState& state, TemplateKind kind);

// One row of a tab's list: the local section's header and cards, a gap, then the global section's.
struct TemplateRow
{
    enum class Part { localHeader, globalHeader, gap, card };
    Part part = Part::card;
    QString key;
    // A header's count of cards.
    int count = 0;
    TemplateCardModel card;

    bool operator==(const TemplateRow&) const = default;
};

QList<TemplateRow> templateRows(const TemplateTab& tab);

// A cloud row made by this company user: "created_by_id" is set and equals the id.
bool isOwnTemplate(const QJsonObject& cloudRow, const std::optional<QString>& companyUserId);

// The cloud columns of a template table and the local columns of the template rows, per kind.
QString cloudTemplateTable(TemplateKind kind);
QString cloudTemplateDataKey(TemplateKind kind);
QString localTemplateDataKey(TemplateKind kind);
