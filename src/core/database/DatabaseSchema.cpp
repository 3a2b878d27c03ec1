#include "core/database/DatabaseSchema.h"

#include <QHash>
#include <QSet>

#include <iterator>
#include <stdexcept>

#include "core/database/Database.h"
#include "core/database/Statement.h"
#include "core/database/Transaction.h"

namespace {

struct SchemaColumn
{
    const char* name;
    const char* definition;
};

const SchemaColumn kProjectsColumns[] = {
    {"id", "TEXT PRIMARY KEY"},
    {"name", "TEXT NOT NULL"},
    {"address", "TEXT"},
    {"city", "TEXT"},
    {"state", "TEXT"},
    {"postalCode", "TEXT"},
    {"clientName", "TEXT"},
    {"buildingType", "INTEGER DEFAULT 4"},
    {"buildingSqFt", "INTEGER"},
    {"utilityCompany", "TEXT"},
    {"summaryNotes", "TEXT"},
    {"status", "INTEGER DEFAULT 0"},
    {"completedAt", "TEXT"},
    {"deviceId", "TEXT"},
    {"creatorName", "TEXT"},
    {"creatorUserId", "TEXT"},
    {"allowTeamEditing", "INTEGER DEFAULT 0"},
    {"isCollaborationActive", "INTEGER DEFAULT 0"},
    {"activeCollaborationId", "TEXT"},
    {"createdAt", "TEXT NOT NULL"},
    {"updatedAt", "TEXT NOT NULL"},
};
const SchemaColumn kAreasColumns[] = {
    {"id", "TEXT PRIMARY KEY"},
    {"projectId", "TEXT NOT NULL"},
    {"name", "TEXT NOT NULL"},
    {"areaType", "INTEGER DEFAULT 0"},
    {"floor", "TEXT"},
    {"description", "TEXT"},
    {"panelVoltage", "INTEGER"},
    {"customPanelVoltage", "TEXT"},
    {"panelAmperage", "INTEGER"},
    {"customPanelAmperage", "TEXT"},
    {"panelPhase", "INTEGER"},
    {"hasSurgeProtection", "INTEGER DEFAULT 0"},
    {"breakers", "TEXT"},
    {"panelIsInterior", "INTEGER DEFAULT 1"},
    {"panelNotes", "TEXT"},
    {"panelPhotoUrls", "TEXT"},
    {"photoUrls", "TEXT"},
    {"createdAt", "TEXT NOT NULL"},
    {"updatedAt", "TEXT NOT NULL"},
};
const SchemaColumn kFixturesColumns[] = {
    {"id", "TEXT PRIMARY KEY"},
    {"areaId", "TEXT NOT NULL"},
    {"poleId", "TEXT"},
    {"roomName", "TEXT NOT NULL"},
    {"fixtureType", "INTEGER NOT NULL"},
    {"customFixtureType", "TEXT"},
    {"quantity", "INTEGER NOT NULL DEFAULT 1"},
    {"stripLightLength", "INTEGER"},
    {"customStripLightLength", "REAL"},
    {"diameter", "TEXT"},
    {"lampTechnology", "INTEGER NOT NULL DEFAULT 0"},
    {"customLampTechnology", "TEXT"},
    {"lampType", "INTEGER NOT NULL DEFAULT 2"},
    {"customLampType", "TEXT"},
    {"lampBaseType", "INTEGER NOT NULL DEFAULT 14"},
    {"customBaseType", "TEXT"},
    {"lampsPerFixture", "INTEGER NOT NULL DEFAULT 1"},
    {"customLampsPerFixture", "TEXT"},
    {"colorTemperature", "INTEGER NOT NULL DEFAULT 4"},
    {"customColorTemp", "TEXT"},
    {"wattage", "REAL"},
    {"mountingType", "INTEGER NOT NULL DEFAULT 1"},
    {"customMountingType", "TEXT"},
    {"mountingSurface", "INTEGER NOT NULL DEFAULT 0"},
    {"customMountingSurface", "TEXT"},
    {"mountingHeight", "REAL"},
    {"fixtureFootprint", "TEXT"},
    {"controlType", "INTEGER NOT NULL DEFAULT 0"},
    {"customControlType", "TEXT"},
    {"sensors", "TEXT"},
    {"hasEmergency", "INTEGER DEFAULT 0"},
    {"voltage", "INTEGER NOT NULL DEFAULT 0"},
    {"customVoltage", "TEXT"},
    {"conduitType", "INTEGER NOT NULL DEFAULT 7"},
    {"canOrientation", "INTEGER"},
    {"trofferSubtypes", "TEXT"},
    {"customTrofferSubtype", "TEXT"},
    {"notes", "TEXT"},
    {"fixturePhotoUrl", "TEXT"},
    {"lampPhotoUrl", "TEXT"},
    {"fixturePartNumber", "TEXT"},
    {"lampPartNumber", "TEXT"},
    {"photoUrls", "TEXT"},
    {"createdAt", "TEXT NOT NULL"},
    {"updatedAt", "TEXT NOT NULL"},
};
const SchemaColumn kPolesColumns[] = {
    {"id", "TEXT PRIMARY KEY"},
    {"areaId", "TEXT NOT NULL"},
    {"spaceName", "TEXT NOT NULL"},
    {"material", "INTEGER NOT NULL DEFAULT 0"},
    {"customMaterial", "TEXT"},
    {"color", "INTEGER NOT NULL DEFAULT 0"},
    {"customColor", "TEXT"},
    {"shape", "INTEGER DEFAULT 0"},
    {"customShape", "TEXT"},
    {"diameter", "REAL"},
    {"width", "REAL"},
    {"height", "REAL"},
    {"fixtureMountingHeight", "REAL"},
    {"dimensions", "TEXT"},
    {"isTapered", "INTEGER DEFAULT 0"},
    {"bottomCircumference", "TEXT"},
    {"topCircumference", "TEXT"},
    {"boltCircle", "TEXT"},
    {"headsPerPole", "INTEGER NOT NULL DEFAULT 1"},
    {"headTechnology", "INTEGER NOT NULL DEFAULT 0"},
    {"headVoltage", "INTEGER NOT NULL DEFAULT 3"},
    {"customHeadVoltage", "TEXT"},
    {"headWattage", "REAL"},
    {"headColorTemp", "INTEGER NOT NULL DEFAULT 4"},
    {"customHeadColorTemp", "TEXT"},
    {"floodsPerPole", "INTEGER NOT NULL DEFAULT 0"},
    {"floodTechnology", "INTEGER NOT NULL DEFAULT 0"},
    {"floodVoltage", "INTEGER NOT NULL DEFAULT 3"},
    {"customFloodVoltage", "TEXT"},
    {"floodWattage", "REAL"},
    {"floodColorTemp", "INTEGER NOT NULL DEFAULT 4"},
    {"customFloodColorTemp", "TEXT"},
    {"goosenecksPerPole", "INTEGER NOT NULL DEFAULT 0"},
    {"gooseneckTechnology", "INTEGER NOT NULL DEFAULT 0"},
    {"gooseneckVoltage", "INTEGER NOT NULL DEFAULT 3"},
    {"customGooseneckVoltage", "TEXT"},
    {"gooseneckWattage", "REAL"},
    {"baseType", "INTEGER NOT NULL DEFAULT 1"},
    {"customBaseType", "TEXT"},
    {"baseHeight", "REAL"},
    {"hasCorrosion", "INTEGER DEFAULT 0"},
    {"missingHandholeCover", "INTEGER DEFAULT 0"},
    {"missingBaseCover", "INTEGER DEFAULT 0"},
    {"hasOtherDamage", "INTEGER DEFAULT 0"},
    {"otherDamageDescription", "TEXT"},
    {"hasPhotocell", "INTEGER DEFAULT 0"},
    {"photocellIndividual", "INTEGER DEFAULT 1"},
    {"quantity", "INTEGER NOT NULL DEFAULT 1"},
    {"notes", "TEXT"},
    {"polePhotoUrl", "TEXT"},
    {"lampPhotoUrl", "TEXT"},
    {"polePartNumber", "TEXT"},
    {"lampPartNumber", "TEXT"},
    {"photoUrls", "TEXT"},
    {"headFixtureType", "INTEGER DEFAULT 0"},
    {"customHeadFixtureType", "TEXT"},
    {"headLampType", "INTEGER DEFAULT 2"},
    {"customHeadLampType", "TEXT"},
    {"headLampBase", "INTEGER DEFAULT 15"},
    {"customHeadLampBase", "TEXT"},
    {"headLampsPerFixture", "INTEGER DEFAULT 1"},
    {"customHeadLampsPerFixture", "TEXT"},
    {"headControlType", "INTEGER DEFAULT 4"},
    {"customHeadControlType", "TEXT"},
    {"headSensors", "TEXT"},
    {"headConduitType", "INTEGER DEFAULT 7"},
    {"customHeadConduitType", "TEXT"},
    {"headHasEmergency", "INTEGER DEFAULT 0"},
    {"headFixtureFootprint", "TEXT"},
    {"headFixturePartNumber", "TEXT"},
    {"headFixturePhotoUrl", "TEXT"},
    {"poleMountingOptions", "TEXT"},
    {"customPoleMountingOption", "TEXT"},
    {"createdAt", "TEXT NOT NULL"},
    {"updatedAt", "TEXT NOT NULL"},
};
const SchemaColumn kPoleFloodsColumns[] = {
    {"id", "TEXT PRIMARY KEY"},
    {"poleId", "TEXT NOT NULL"},
    {"technology", "INTEGER NOT NULL DEFAULT 0"},
    {"voltage", "INTEGER NOT NULL DEFAULT 3"},
    {"customVoltage", "TEXT"},
    {"wattage", "REAL"},
    {"colorTemp", "INTEGER NOT NULL DEFAULT 4"},
    {"customColorTemp", "TEXT"},
    {"notes", "TEXT"},
    {"createdAt", "TEXT NOT NULL"},
    {"updatedAt", "TEXT NOT NULL"},
};
const SchemaColumn kFixtureTemplatesColumns[] = {
    {"id", "TEXT PRIMARY KEY"},
    {"projectId", "TEXT NOT NULL"},
    {"name", "TEXT NOT NULL"},
    {"fixtureData", "TEXT NOT NULL"},
    {"createdAt", "TEXT NOT NULL"},
};
const SchemaColumn kPoleTemplatesColumns[] = {
    {"id", "TEXT PRIMARY KEY"},
    {"projectId", "TEXT NOT NULL"},
    {"name", "TEXT NOT NULL"},
    {"poleData", "TEXT NOT NULL"},
    {"createdAt", "TEXT NOT NULL"},
};
const SchemaColumn kSmartDefaultsColumns[] = {
    {"id", "TEXT PRIMARY KEY"},
    {"projectId", "TEXT NOT NULL UNIQUE"},
    {"voltage", "INTEGER"},
    {"mountingHeight", "REAL"},
    {"mountingSurface", "INTEGER"},
    {"controlType", "INTEGER"},
    {"colorTemperature", "INTEGER"},
};
const SchemaColumn kPhotoUploadQueueColumns[] = {
    {"id", "INTEGER PRIMARY KEY AUTOINCREMENT"},
    {"localPath", "TEXT NOT NULL UNIQUE"},
    {"projectId", "TEXT NOT NULL"},
    {"areaId", "TEXT NOT NULL"},
    {"assetId", "TEXT NOT NULL"},
    {"assetType", "TEXT NOT NULL"},
    {"createdAt", "TEXT NOT NULL"},
    {"retryCount", "INTEGER DEFAULT 0"},
    {"cloudUrl", "TEXT"},
    {"isLinked", "INTEGER DEFAULT 0"},
};
const SchemaColumn kSyncQueueColumns[] = {
    {"id", "TEXT PRIMARY KEY"},
    {"tableName", "TEXT NOT NULL"},
    {"recordId", "TEXT NOT NULL"},
    {"operation", "TEXT NOT NULL"},
    {"createdAt", "TEXT NOT NULL"},
};
const SchemaColumn kSyncBaseColumns[] = {
    {"tableName", "TEXT NOT NULL"},
    {"recordId", "TEXT NOT NULL"},
    {"row", "TEXT NOT NULL"},
};
struct SchemaTable
{
    const char* name;
    const SchemaColumn* columns;
    int count;
    const char* constraints; // foreign keys, or nullptr
};

template <int N>
constexpr SchemaTable table(
    const char* name, const SchemaColumn (&columns)[N], const char* constraints = nullptr)
{
    return {name, columns, N, constraints};
}

const SchemaTable kTables[] = {
    table("projects", kProjectsColumns),
    table("areas", kAreasColumns, "FOREIGN KEY (projectId) REFERENCES projects (id) ON DELETE CASCADE"),
    table("fixtures", kFixturesColumns, "FOREIGN KEY (areaId) REFERENCES areas (id) ON DELETE CASCADE"),
    table("poles", kPolesColumns, "FOREIGN KEY (areaId) REFERENCES areas (id) ON DELETE CASCADE"),
    table("fixture_templates", kFixtureTemplatesColumns,
        "FOREIGN KEY (projectId) REFERENCES projects (id) ON DELETE CASCADE"),
    table("pole_templates", kPoleTemplatesColumns,
        "FOREIGN KEY (projectId) REFERENCES projects (id) ON DELETE CASCADE"),
    table("pole_floods", kPoleFloodsColumns, "FOREIGN KEY (poleId) REFERENCES poles (id) ON DELETE CASCADE"),
    table("smart_defaults", kSmartDefaultsColumns,
        "FOREIGN KEY (projectId) REFERENCES projects (id) ON DELETE CASCADE"),
    table("photo_upload_queue", kPhotoUploadQueueColumns),
    table("sync_queue", kSyncQueueColumns),
    table("sync_base", kSyncBaseColumns, "PRIMARY KEY (tableName, recordId)"),
};

// Column additions of the upgrade steps, in the order each step runs them.
struct AddedColumn
{
    int step;
    const char* table;
    const char* column;
    const char* definition;
};

const AddedColumn kAddedColumns[] = {
    {3, "projects", "status", "INTEGER DEFAULT 0"},
    {3, "projects", "completedAt", "TEXT"},
    {4, "projects", "deviceId", "TEXT"},
    {4, "projects", "creatorName", "TEXT"},
    {6, "projects", "city", "TEXT"},
    {6, "projects", "state", "TEXT"},
    {6, "projects", "postalCode", "TEXT"},
    {6, "projects", "buildingSqFt", "INTEGER"},
    {6, "projects", "utilityCompany", "TEXT"},
    {7, "fixtures", "stripLightLength", "INTEGER"},
    {7, "fixtures", "customStripLightLength", "REAL"},
    {7, "fixtures", "customBaseType", "TEXT"},
    {8, "fixtures", "diameter", "TEXT"},
    {9, "poles", "hasOtherDamage", "INTEGER DEFAULT 0"},
    {9, "poles", "otherDamageDescription", "TEXT"},
    {10, "poles", "shape", "INTEGER DEFAULT 0"},
    {10, "poles", "diameter", "REAL"},
    {10, "poles", "width", "REAL"},
    {10, "fixtures", "customLampTechnology", "TEXT"},
    {10, "fixtures", "customMountingType", "TEXT"},
    {10, "fixtures", "customMountingSurface", "TEXT"},
    {10, "fixtures", "customControlType", "TEXT"},
    {11, "projects", "allowTeamEditing", "INTEGER DEFAULT 0"},
    {11, "projects", "isCollaborationActive", "INTEGER DEFAULT 0"},
    {11, "projects", "activeCollaborationId", "TEXT"},
    {12, "areas", "panelVoltage", "INTEGER"},
    {12, "areas", "customPanelVoltage", "TEXT"},
    {12, "areas", "panelAmperage", "INTEGER"},
    {12, "areas", "customPanelAmperage", "TEXT"},
    {12, "areas", "panelPhase", "INTEGER"},
    {12, "areas", "hasSurgeProtection", "INTEGER DEFAULT 0"},
    {12, "areas", "breakers", "TEXT"},
    {12, "areas", "panelIsInterior", "INTEGER DEFAULT 1"},
    {12, "areas", "panelNotes", "TEXT"},
    {12, "areas", "photoUrls", "TEXT"},
    {13, "fixtures", "fixturePhotoUrl", "TEXT"},
    {13, "fixtures", "lampPhotoUrl", "TEXT"},
    {13, "poles", "polePhotoUrl", "TEXT"},
    {13, "poles", "lampPhotoUrl", "TEXT"},
    {14, "poles", "goosenecksPerPole", "INTEGER DEFAULT 0"},
    {14, "poles", "gooseneckTechnology", "INTEGER DEFAULT 0"},
    {14, "poles", "gooseneckVoltage", "INTEGER DEFAULT 3"},
    {14, "poles", "customGooseneckVoltage", "TEXT"},
    {14, "poles", "gooseneckWattage", "REAL"},
    {15, "fixtures", "fixturePartNumber", "TEXT"},
    {15, "fixtures", "lampPartNumber", "TEXT"},
    {15, "poles", "polePartNumber", "TEXT"},
    {15, "poles", "lampPartNumber", "TEXT"},
    {16, "areas", "panelPhotoUrls", "TEXT"},
    {17, "fixtures", "poleId", "TEXT"},
    {17, "poles", "headColorTemp", "INTEGER DEFAULT 4"},
    {17, "poles", "customHeadColorTemp", "TEXT"},
    {17, "poles", "floodColorTemp", "INTEGER DEFAULT 4"},
    {17, "poles", "customFloodColorTemp", "TEXT"},
    {19, "poles", "fixtureMountingHeight", "REAL"},
    {20, "poles", "customShape", "TEXT"},
    {21, "fixtures", "trofferSubtypes", "TEXT"},
    {21, "fixtures", "customTrofferSubtype", "TEXT"},
    {22, "fixtures", "canOrientation", "INTEGER"},
    {24, "poles", "headFixtureType", "INTEGER DEFAULT 0"},
    {24, "poles", "customHeadFixtureType", "TEXT"},
    {24, "poles", "headLampType", "INTEGER DEFAULT 2"},
    {24, "poles", "customHeadLampType", "TEXT"},
    {24, "poles", "headLampBase", "INTEGER DEFAULT 15"},
    {24, "poles", "customHeadLampBase", "TEXT"},
    {24, "poles", "headLampsPerFixture", "INTEGER DEFAULT 1"},
    {24, "poles", "customHeadLampsPerFixture", "TEXT"},
    {24, "poles", "headControlType", "INTEGER DEFAULT 4"},
    {24, "poles", "customHeadControlType", "TEXT"},
    {24, "poles", "headSensors", "TEXT"},
    {24, "poles", "headConduitType", "INTEGER DEFAULT 7"},
    {24, "poles", "customHeadConduitType", "TEXT"},
    {24, "poles", "headHasEmergency", "INTEGER DEFAULT 0"},
    {24, "poles", "headFixtureFootprint", "TEXT"},
    {24, "poles", "headFixturePartNumber", "TEXT"},
    {24, "poles", "headFixturePhotoUrl", "TEXT"},
    {24, "poles", "poleMountingOptions", "TEXT"},
    {24, "poles", "customPoleMountingOption", "TEXT"},
    {27, "sync_queue", "projectId", "TEXT"},
    {28, "projects", "creatorUserId", "TEXT"},
    {29, "photo_upload_queue", "isLinked", "INTEGER DEFAULT 0"},
};

// An area's poles and fixtures are read newest first: with createdAt in their index they come in that
// order, where an index of areaId alone left every read of an area to sort all its rows.
const char* const kRecordOrderIndexes[] = {
    "CREATE INDEX IF NOT EXISTS idx_fixtures_areaId_createdAt ON fixtures (areaId, createdAt)",
    "CREATE INDEX IF NOT EXISTS idx_poles_areaId_createdAt ON poles (areaId, createdAt)",
};

// The indexes of areaId alone that the ones above replaced.
const char* const kReplacedIndexes[] = {"idx_fixtures_areaId", "idx_poles_areaId"};

// Step 26's indexes in their current form: a file that reaches step 26 gets the record order ones at
// once, and step 31 finds nothing left to replace.
const char* const kIndexes[] = {
    "CREATE INDEX IF NOT EXISTS idx_areas_projectId ON areas (projectId)",
    kRecordOrderIndexes[0],
    "CREATE INDEX IF NOT EXISTS idx_fixtures_poleId ON fixtures (poleId)",
    kRecordOrderIndexes[1],
    "CREATE INDEX IF NOT EXISTS idx_pole_floods_poleId ON pole_floods (poleId)",
    "CREATE INDEX IF NOT EXISTS idx_fixture_templates_projectId ON fixture_templates (projectId)",
    "CREATE INDEX IF NOT EXISTS idx_pole_templates_projectId ON pole_templates (projectId)",
    "CREATE INDEX IF NOT EXISTS idx_sync_queue_recordId ON sync_queue (tableName, recordId)",
};

// The home list reads every audit newest first; without it each read sorts the whole table.
const char* const kAuditOrderIndex
    = "CREATE INDEX IF NOT EXISTS idx_projects_updatedAt ON projects (updatedAt)";

// The editors' name suggestions group an area's names and order them by their latest use: these hold all
// three, so the grouping walks the index alone instead of every row of the area. Made at every open, as
// only reads depend on them.
const char* const kNameSuggestionIndexes[] = {
    "CREATE INDEX IF NOT EXISTS idx_fixtures_areaId_roomName ON fixtures (areaId, roomName, createdAt)",
    "CREATE INDEX IF NOT EXISTS idx_poles_areaId_spaceName ON poles (areaId, spaceName, createdAt)",
};

// The home's group counts, taken while only its newest audits are read: counted from the index alone,
// where a count by status and creator otherwise reads every audit's row.
const char* const kAuditGroupIndex
    = "CREATE INDEX IF NOT EXISTS idx_projects_status_creator ON projects (status, creatorUserId, deviceId)";

// Every write to an audit row, by this program or any other that opens the file, leaves the audit's id
// here under a number higher than any before: the home list then reads what changed since the list it
// holds instead of every audit. Plain statements in the triggers, since a conflict clause in them would
// give way to the one of the write that fires them.
const char* const kProjectChangeLog[] = {
    "CREATE TABLE IF NOT EXISTS project_changes (seq INTEGER PRIMARY KEY AUTOINCREMENT, "
    "projectId TEXT NOT NULL UNIQUE)",
    "CREATE TRIGGER IF NOT EXISTS project_changes_insert AFTER INSERT ON projects BEGIN "
    "DELETE FROM project_changes WHERE projectId = NEW.id; "
    "INSERT INTO project_changes (projectId) VALUES (NEW.id); END",
    "CREATE TRIGGER IF NOT EXISTS project_changes_update AFTER UPDATE ON projects BEGIN "
    "DELETE FROM project_changes WHERE projectId IN (OLD.id, NEW.id); "
    "INSERT INTO project_changes (projectId) VALUES (NEW.id); "
    "INSERT INTO project_changes (projectId) SELECT OLD.id WHERE OLD.id IS NOT NEW.id; END",
    "CREATE TRIGGER IF NOT EXISTS project_changes_delete AFTER DELETE ON projects BEGIN "
    "DELETE FROM project_changes WHERE projectId = OLD.id; "
    "INSERT INTO project_changes (projectId) VALUES (OLD.id); END",
};

// Each area's counts and sums, which its screen shows before it has read a large area's rows: kept by
// triggers on every write of a pole or a fixture, by this program or any other, so that reading them costs
// the same whatever the area holds (summed from the rows, 8,000 poles and 8,000 fixtures took longer than
// the rest of the screen's first frame). The row of an area is made by the first record written to it.
const char* const kAreaTotalsTable
    = "CREATE TABLE IF NOT EXISTS area_totals (areaId TEXT PRIMARY KEY NOT NULL, "
      "poles INTEGER NOT NULL DEFAULT 0, poleQuantity INTEGER NOT NULL DEFAULT 0, "
      "heads INTEGER NOT NULL DEFAULT 0, fixtures INTEGER NOT NULL DEFAULT 0, "
      "fixtureQuantity INTEGER NOT NULL DEFAULT 0, lamps INTEGER NOT NULL DEFAULT 0, "
      "watts REAL NOT NULL DEFAULT 0)";

// A file that had no such table gets it from its rows once.
const char* const kAreaTotalsFill[] = {
    "INSERT INTO area_totals (areaId) SELECT id FROM areas",
    "INSERT INTO area_totals (areaId) SELECT DISTINCT areaId FROM poles WHERE areaId NOT IN "
    "(SELECT areaId FROM area_totals) UNION SELECT DISTINCT areaId FROM fixtures WHERE areaId NOT IN "
    "(SELECT areaId FROM area_totals)",
    "UPDATE area_totals SET poles = (SELECT COUNT(*) FROM poles p WHERE p.areaId = area_totals.areaId), "
    "poleQuantity = (SELECT COALESCE(SUM(quantity), 0) FROM poles p WHERE p.areaId = area_totals.areaId), "
    "heads = (SELECT COALESCE(SUM((headsPerPole + floodsPerPole) * quantity), 0) FROM poles p "
    "WHERE p.areaId = area_totals.areaId), "
    "fixtures = (SELECT COUNT(*) FROM fixtures f WHERE f.areaId = area_totals.areaId), "
    "fixtureQuantity = (SELECT COALESCE(SUM(quantity), 0) FROM fixtures f WHERE f.areaId = "
    "area_totals.areaId), "
    "lamps = (SELECT COALESCE(SUM(lampsPerFixture * quantity), 0) FROM fixtures f WHERE f.areaId = "
    "area_totals.areaId), "
    "watts = (SELECT TOTAL(COALESCE(wattage, 0) * quantity) FROM fixtures f "
    "WHERE f.areaId = area_totals.areaId)",
};

// Plain statements, as in the audits' log: a conflict clause in a trigger gives way to the one of the
// write that fires it. A record that moves to another area leaves the sums of the one it left.
#define VORDA_AREA_ROW(ref)                                                                                  \
    "INSERT INTO area_totals (areaId) SELECT " ref ".areaId WHERE NOT EXISTS "                               \
    "(SELECT 1 FROM area_totals WHERE areaId = " ref ".areaId); "
#define VORDA_POLE_SUMS(ref, sign)                                                                           \
    "UPDATE area_totals SET poles = poles " sign " 1, poleQuantity = poleQuantity " sign " " ref             \
    ".quantity, heads = heads " sign " (" ref ".headsPerPole + " ref ".floodsPerPole) * " ref                \
    ".quantity WHERE areaId = " ref ".areaId; "
#define VORDA_FIXTURE_SUMS(ref, sign)                                                                        \
    "UPDATE area_totals SET fixtures = fixtures " sign " 1, fixtureQuantity = fixtureQuantity " sign " " ref \
    ".quantity, lamps = lamps " sign " " ref ".lampsPerFixture * " ref ".quantity, "                         \
    "watts = watts " sign " COALESCE(" ref ".wattage, 0) * " ref ".quantity WHERE areaId = " ref ".areaId; "
const char* const kAreaTotalsTriggers[] = {
    "CREATE TRIGGER IF NOT EXISTS area_totals_pole_insert AFTER INSERT ON poles BEGIN " VORDA_AREA_ROW("NEW")
        VORDA_POLE_SUMS("NEW", "+") "END",
    "CREATE TRIGGER IF NOT EXISTS area_totals_pole_delete AFTER DELETE ON poles BEGIN " VORDA_POLE_SUMS(
        "OLD", "-") "END",
    "CREATE TRIGGER IF NOT EXISTS area_totals_pole_update AFTER UPDATE OF areaId, quantity, headsPerPole, "
    "floodsPerPole ON poles BEGIN " VORDA_POLE_SUMS("OLD", "-") VORDA_AREA_ROW("NEW")
        VORDA_POLE_SUMS("NEW", "+") "END",
    "CREATE TRIGGER IF NOT EXISTS area_totals_fixture_insert AFTER INSERT ON fixtures BEGIN " VORDA_AREA_ROW(
        "NEW") VORDA_FIXTURE_SUMS("NEW", "+") "END",
    "CREATE TRIGGER IF NOT EXISTS area_totals_fixture_delete AFTER DELETE ON fixtures "
    "BEGIN " VORDA_FIXTURE_SUMS("OLD", "-") "END",
    "CREATE TRIGGER IF NOT EXISTS area_totals_fixture_update AFTER UPDATE OF areaId, quantity, "
    "lampsPerFixture, wattage ON fixtures BEGIN " VORDA_FIXTURE_SUMS("OLD", "-") VORDA_AREA_ROW("NEW")
        VORDA_FIXTURE_SUMS("NEW", "+") "END",
    "CREATE TRIGGER IF NOT EXISTS area_totals_area_delete AFTER DELETE ON areas BEGIN "
    "DELETE FROM area_totals WHERE areaId = OLD.id; END",
};
#undef VORDA_AREA_ROW
#undef VORDA_POLE_SUMS
#undef VORDA_FIXTURE_SUMS

void createIndexes(Database& db)
{
    for (const char* sql : kIndexes)
        db.exec(QString::fromLatin1(sql));
}

void createAllIndexes(Database& db)
{
    createIndexes(db);
    db.exec(QString::fromLatin1(kAuditOrderIndex));
    for (const char* sql : kNameSuggestionIndexes)
        db.exec(QString::fromLatin1(sql));
    db.exec(QString::fromLatin1(kAuditGroupIndex));
}

const SchemaTable& tableNamed(const QString& name)
{
    for (const SchemaTable& t : kTables) {
        if (name == QLatin1String(t.name))
            return t;
    }
    throw std::invalid_argument("unknown table " + name.toStdString());
}

bool addedByStep(const SchemaTable& t, const char* column)
{
    for (const AddedColumn& added : kAddedColumns) {
        if (qstrcmp(added.table, t.name) == 0 && qstrcmp(added.column, column) == 0)
            return true;
    }
    return false;
}

// The first form of a table leaves out the columns that a later step adds.
QString createStatement(const SchemaTable& t, bool firstForm)
{
    QStringList parts;
    for (int i = 0; i < t.count; ++i) {
        if (firstForm && addedByStep(t, t.columns[i].name))
            continue;
        parts << QString::fromLatin1(t.columns[i].name) + u' ' + QString::fromLatin1(t.columns[i].definition);
    }
    if (t.constraints)
        parts << QString::fromLatin1(t.constraints);
    return QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2)").arg(QLatin1String(t.name), parts.join(u", "));
}

void createTable(Database& db, const char* name, bool firstForm = false)
{
    db.exec(createStatement(tableNamed(QLatin1String(name)), firstForm));
}

bool isKnownColumn(const QString& table, const QString& column, const QString& definition)
{
    for (const AddedColumn& added : kAddedColumns) {
        if (table == QLatin1String(added.table) && column == QLatin1String(added.column)
            && definition == QLatin1String(added.definition))
            return true;
    }
    return false;
}

} // namespace

namespace DatabaseSchema {

QStringList tableNames()
{
    QStringList names;
    for (const SchemaTable& t : kTables)
        names << QString::fromLatin1(t.name);
    return names;
}

bool hasColumn(const QString& table, const QString& column)
{
    // Every write checks each of its columns, so the names are looked up in sets built once.
    static const QHash<QString, QSet<QString>> columns = [] {
        QHash<QString, QSet<QString>> names;
        for (const SchemaTable& t : kTables) {
            QSet<QString>& set = names[QLatin1String(t.name)];
            for (int i = 0; i < t.count; ++i)
                set.insert(QLatin1String(t.columns[i].name));
        }
        names[QStringLiteral("sync_queue")].insert(QStringLiteral("projectId"));
        return names;
    }();
    const auto it = columns.constFind(table);
    return it != columns.constEnd() && it->contains(column);
}

void create(Database& db)
{
    for (const SchemaTable& t : kTables)
        db.exec(createStatement(t, false));
    // A new file gets the indexes an upgraded one has: without them an area's delete scans the sync
    // queue once per removed record.
    createAllIndexes(db);
}

void runMigrations(Database& db, int oldVersion, int newVersion)
{
    for (int version = oldVersion + 1; version <= newVersion; ++version)
        migrateToVersion(db, version);
}

void migrateToVersion(Database& db, int version)
{
    switch (version) {
    case 2:
        // Old files are kept, never dropped: whatever a first-version file lacks is created in its first
        // form, and the later steps add the rest, so its rows survive the upgrade.
        for (const char* name : {"projects", "areas", "fixtures", "poles", "fixture_templates",
                 "pole_templates", "smart_defaults"})
            createTable(db, name, true);
        return;
    case 5:
        createTable(db, "photo_upload_queue");
        return;
    case 18:
        createTable(db, "pole_floods");
        return;
    case 25:
        createTable(db, "sync_queue");
        return;
    case 26:
        createIndexes(db);
        return;
    case 30:
        db.exec(QString::fromLatin1(kAuditOrderIndex));
        return;
    case 31:
        for (const char* sql : kRecordOrderIndexes)
            db.exec(QString::fromLatin1(sql));
        for (const char* name : kReplacedIndexes)
            db.exec(QStringLiteral("DROP INDEX IF EXISTS %1").arg(QLatin1String(name)));
        return;
    case 32:
        createTable(db, "sync_base");
        return;
    case 33:
        db.exec(QString::fromLatin1(kAuditGroupIndex));
        return;
    default:
        break;
    }
    for (const AddedColumn& added : kAddedColumns) {
        if (added.step == version)
            addColumnIfMissing(db, QString::fromLatin1(added.table), QString::fromLatin1(added.column),
                QString::fromLatin1(added.definition));
    }
}

void addColumnIfMissing(Database& db, const QString& table, const QString& column, const QString& definition)
{
    // Identifiers cannot be bound, so only this schema's own names and definitions get into the text.
    if (!isKnownColumn(table, column, definition))
        throw std::invalid_argument(
            "column not in the schema: " + table.toStdString() + "." + column.toStdString());
    bool present = false;
    {
        Statement info = db.prepare(QStringLiteral("PRAGMA table_info(%1)").arg(table));
        while (info.step()) {
            if (info.text(1) == column)
                present = true;
        }
    }
    if (!present)
        db.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3").arg(table, column, definition));
}

void ensureIndexes(Database& db)
{
    createAllIndexes(db);
}

void ensureProjectChangeLog(Database& db)
{
    for (const char* sql : kProjectChangeLog)
        db.exec(QString::fromLatin1(sql));
}

void ensureAreaTotals(Database& db)
{
    Transaction transaction(db);
    // Without the table, or with a trigger gone (a table it watched was made again), the sums are
    // taken from the rows again.
    qint64 parts = 0;
    {
        Statement found = db.prepare(QStringLiteral(
            "SELECT COUNT(*) FROM sqlite_master WHERE (type = 'table' AND name = 'area_totals') "
            "OR (type = 'trigger' AND name GLOB 'area_totals_*')"));
        if (found.step())
            parts = found.integer(0);
    }
    db.exec(QString::fromLatin1(kAreaTotalsTable));
    if (parts != qint64(std::size(kAreaTotalsTriggers)) + 1) {
        db.exec(QStringLiteral("DELETE FROM area_totals"));
        for (const char* sql : kAreaTotalsFill)
            db.exec(QString::fromLatin1(sql));
    }
    for (const char* sql : kAreaTotalsTriggers)
        db.exec(QString::fromLatin1(sql));
    transaction.commit();
}

void ensureSyncQueueTable(Database& db)
{
    createTable(db, "sync_queue");
    addColumnIfMissing(db, QStringLiteral("sync_queue"), QStringLiteral("projectId"), QStringLiteral("TEXT"));
    // The engine reads it for every push: a file opened as it is at a later version must have it too.
    createTable(db, "sync_base");
}

} // namespace DatabaseSchema
