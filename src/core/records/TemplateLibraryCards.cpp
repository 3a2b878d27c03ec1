/*
 * Turns the raw template rows of the library state into cards, and the cards into one flat list of
 * rows. templateTab reads the local and then the cloud rows of one kind; a RowError thrown while a
 * row is read is caught for that row, so it costs one card and not the tab. templateRows then lays
 * out the finished tab with headers and a gap. Small helpers pick the table and column names,
 * which differ by kind and by store.
 */
#include "core/records/TemplateLibraryCards.h"

#include <QLoggingCategory>

#include <cmath>

#include "core/settings/CloudScope.h"
#include "model/RowError.h"
#include "model/TemplateData.h"

Q_LOGGING_CATEGORY(lcTemplateCards, "vorda.state.templates")

namespace {

// The plural starts at two: 1 gives "1 head", 2 gives "2 heads" and 0 gives "0 head".
QString counted(int count, const QString& noun)
{
    return QString::number(count) + u' ' + noun + (count >= 2 ? QStringLiteral("s") : QString());
}

QString heightChip(const std::optional<double>& height)
{
    // A height with no whole-feet form (not a number, infinite, beyond the integer range) reads as unknown.
    const double feet = height ? std::trunc(*height) : 0.0;
    // A missing height was turned into 0.0 above, so it needs its own test here or it would read
    // as "0ft". The bound keeps the cast below defined, since a double too large for long long has
    // no valid result. A height of 24.9 shows as "24ft".
    if (!height || !std::isfinite(feet) || std::fabs(feet) >= 9.0e15)
        return QStringLiteral("?ft");
    return QString::number(static_cast<long long>(feet)) + QStringLiteral("ft");
}

void fillFromData(TemplateCardModel& card, const QString& data)
{
    // The kind chooses the parser, so the caller must set card.kind before this call.
    if (card.kind == TemplateKind::pole) {
        const Pole pole = poleFromTemplateData(data);
        card.summaryCode = pole.shortCode();
        card.chips = {{Pole::materialLabel(pole.material), true}, {heightChip(pole.height), false},
            {counted(pole.headsPerPole, QStringLiteral("head")), false},
            {Pole::technologyLabel(pole.headTechnology), false}};
    } else {
        const Fixture fixture = fixtureFromTemplateData(data);
        card.summaryCode = fixture.shortCode();
        card.chips = {{Fixture::fixtureTypeLabel(fixture.fixtureType), true},
            {Fixture::lampTechnologyLabel(fixture.lampTechnology), false},
            {counted(fixture.lampsPerFixture, QStringLiteral("lamp")), false},
            {Fixture::colorTemperatureLabel(fixture.colorTemperature), false}};
    }
}

QString textOf(const QVariant& value, const char* key)
{
    // QVariant::toString would turn a number into text without complaint. The strict type test
    // rejects that, and also a missing column, whose variant is invalid.
    if (value.metaType().id() != QMetaType::QString)
        throw RowError(QString::fromLatin1(key), QStringLiteral("not a text"));
    return value.toString();
}

QString textOf(const QJsonValue& value, const char* key)
{
    // QJsonValue::toString gives an empty text for a null or missing value; the test makes such a
    // row fail instead of showing a card without a name.
    if (!value.isString())
        throw RowError(QString::fromLatin1(key), QStringLiteral("not a text"));
    return value.toString();
}

void logSkipped(const char* where, const QString& id, const RowError& error)
{
    qCWarning(lcTemplateCards).noquote() << "[TemplateLibrary] Skipped a" << where << "template" << id
                                         << "that cannot be read:" << error.what();
}

} // namespace

QString cloudTemplateTable(TemplateKind kind)
{
    return kind == TemplateKind::pole ? CloudTable::poleTemplates : CloudTable::fixtureTemplates;
}

QString cloudTemplateDataKey(TemplateKind kind)
{
    return kind == TemplateKind::pole ? QStringLiteral("pole_data") : QStringLiteral("fixture_data");
}

QString localTemplateDataKey(TemplateKind kind)
{
    return kind == TemplateKind::pole ? QStringLiteral("poleData") : QStringLiteral("fixtureData");
}

bool isOwnTemplate(const QJsonObject& cloudRow, const std::optional<QString>& companyUserId)
{
    const QJsonValue creator = cloudRow.value(QStringLiteral("created_by_id"));
    // The isString test keeps a missing or null creator from being compared as an empty text, and
    // without a company user no row counts as own.
    return creator.isString() && companyUserId && creator.toString() == *companyUserId;
}

TemplateTab templateTab(const TemplateLibraryState& state, TemplateKind kind)
{
    TemplateTab tab;
    const QList<QVariantMap>& localRows
        = kind == TemplateKind::pole ? state.localPoleTemplates : state.localFixtureTemplates;
    for (const QVariantMap& row : localRows) {
        TemplateCardModel card;
        card.kind = kind;
        // Read outside the try block so that the log can name the row when a later column fails.
        card.id = row.value(QStringLiteral("id")).toString();
        try {
            card.name = textOf(row.value(QStringLiteral("name")), "name");
            fillFromData(card, textOf(row.value(localTemplateDataKey(kind)), "data"));
        } catch (const RowError& error) {
            logSkipped("local", card.id, error);
            // The half-filled card is dropped; the next row starts with a new one.
            continue;
        }
        card.canDelete = true;
        card.canMakeGlobal = state.cloudEnabled;
        card.localRow = row;
        tab.local.append(std::move(card));
    }
    const QList<QJsonObject>& cloudRows
        = kind == TemplateKind::pole ? state.cloudPoleTemplates : state.cloudFixtureTemplates;
    for (const QJsonObject& row : cloudRows) {
        TemplateCardModel card;
        card.kind = kind;
        card.isGlobal = true;
        card.id = row.value(QStringLiteral("id")).toString();
        try {
            card.name = textOf(row.value(QStringLiteral("name")), "name");
            fillFromData(card, textOf(row.value(cloudTemplateDataKey(kind)), "data"));
        } catch (const RowError& error) {
            logSkipped("global", card.id, error);
            continue;
        }
        // Unlike the name and the data, the creator's name is optional: without a text it stays
        // unset and the card is kept.
        const QJsonValue creator = row.value(QStringLiteral("created_by_name"));
        if (creator.isString())
            card.creatorName = creator.toString();
        // Only the admin flag decides this; isOwn is a separate mark and does not grant deletion.
        card.canDelete = state.isCompanyAdmin;
        card.isOwn = isOwnTemplate(row, state.companyUserId);
        card.cloudRow = row;
        tab.global.append(std::move(card));
    }
    return tab;
}

QList<TemplateRow> templateRows(const TemplateTab& tab)
{
    using Part = TemplateRow::Part;
    QList<TemplateRow> rows;
    // Room for the cards, two headers and one gap: 2 local and 1 global card make 6 rows.
    rows.reserve(tab.count() + 3);
    const auto section = [&rows](const QList<TemplateCardModel>& cards, bool global) {
        rows.append({global ? Part::globalHeader : Part::localHeader,
            global ? QStringLiteral("global-header") : QStringLiteral("local-header"), int(cards.size()),
            {}});
        // The prefix keeps keys apart when a local and a global template share an id, as in
        // "local:7" and "global:7".
        const QString prefix = global ? QStringLiteral("global:") : QStringLiteral("local:");
        for (const TemplateCardModel& card : cards)
            rows.append({Part::card, prefix + card.id, 0, card});
    };
    // A section without cards gets no header either, so an empty tab gives an empty list.
    if (!tab.local.isEmpty())
        section(tab.local, false);
    if (!tab.global.isEmpty()) {
        // The gap only separates two sections; a lone global section starts with its header.
        if (!tab.local.isEmpty())
            rows.append({Part::gap, QStringLiteral("gap"), 0, {}});
        section(tab.global, true);
    }
    return rows;
}
