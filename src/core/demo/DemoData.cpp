/*
 * Writes a fixed set of sample audits into the local tables and tidies up after them. The constant
 * tables at the top hold the content; seed() walks them in order, builds a record from each entry
 * and inserts its row map, parents before children. The static functions need no instance:
 * endDemoMode() empties the queues and returns the ids of the audits still there, and
 * removeAudits() deletes audits by such ids. Functions that write do so under a Transaction, so a
 * throw undoes that step; seed() catches it and returns false, while the others let it reach their
 * caller.
 */
#include "core/demo/DemoData.h"

#include <QLoggingCategory>

#include "core/database/Database.h"
#include "core/database/DatabaseService.h"
#include "core/database/Statement.h"
#include "core/database/Transaction.h"
#include "core/repositories/TemplateRepository.h"
#include "model/Area.h"
#include "model/EnumTable.h"
#include "model/Fixture.h"
#include "model/Pole.h"
#include "model/Project.h"
#include "model/RecordId.h"
#include "model/TemplateData.h"

Q_LOGGING_CATEGORY(lcDemo, "vorda.demo")

namespace {

// Entries are reused under several areas, so they hold only what does not depend on the area;
// demoFixture() gets the area id and time separately. The table is initialized by position, so a
// field added in the middle shifts the values after it.
struct SampleFixture
{
    const char* room;
    FixtureType type;
    int quantity;
    LampTechnology technology;
    int lamps;
    ColorTemperature colour;
    double watts;
    MountingType mounting;
    MountingSurface surface;
    ControlType control;
    Voltage voltage;
    const char* notes;
};

struct SamplePole
{
    const char* space;
    PoleMaterial material;
    PoleColor colour;
    double height;
    int heads;
    PoleLightTechnology technology;
    double watts;
    const char* notes;
};

// Taken in turn by the areas below, so the audits show a mix of old and new equipment.
const SampleFixture kFixtures[] = {
    {"Lobby", FixtureType::recessedCan, 12, LampTechnology::cfl, 2, ColorTemperature::k3000, 26,
        MountingType::recessedDrywall, MountingSurface::drywall, ControlType::dimmer, Voltage::v120,
        "Recommend LED retrofit"},
    {"Corridor", FixtureType::troffer2x4, 18, LampTechnology::fluorescent, 3, ColorTemperature::k4000, 32,
        MountingType::recessedDropCeiling, MountingSurface::dropCeiling, ControlType::wallSwitch,
        Voltage::v277, "T8 lamps; recommend LED retrofit"},
    {"Office 101", FixtureType::troffer2x2, 6, LampTechnology::led, 1, ColorTemperature::k4000, 30,
        MountingType::recessedDropCeiling, MountingSurface::dropCeiling, ControlType::motionSensor,
        Voltage::v277, nullptr},
    {"Conference Room", FixtureType::pendant, 4, LampTechnology::led, 1, ColorTemperature::k3500, 40,
        MountingType::pendant, MountingSurface::concrete, ControlType::dimmer, Voltage::v120, nullptr},
    {"Stairwell", FixtureType::surfaceMount, 5, LampTechnology::fluorescent, 2, ColorTemperature::k4000, 17,
        MountingType::surfaceWall, MountingSurface::concrete, ControlType::none, Voltage::v120,
        "Emergency battery on two units"},
    {"Warehouse", FixtureType::highBay, 10, LampTechnology::metalHalide, 1, ColorTemperature::k4000, 400,
        MountingType::pendant, MountingSurface::metal, ControlType::wallSwitch, Voltage::v480,
        "Recommend LED high bay retrofit"},
    {"Restroom", FixtureType::sconce, 3, LampTechnology::led, 1, ColorTemperature::k3000, 12,
        MountingType::wall, MountingSurface::drywall, ControlType::motionSensor, Voltage::v120, nullptr},
    {"Kitchen", FixtureType::troffer1x4, 8, LampTechnology::led, 1, ColorTemperature::k5000, 25,
        MountingType::surfaceCeiling, MountingSurface::drywall, ControlType::wallSwitch, Voltage::v120,
        nullptr},
    {"Entrance", FixtureType::wallPack, 2, LampTechnology::hps, 1, ColorTemperature::amber, 150,
        MountingType::wall, MountingSurface::concrete, ControlType::photocell, Voltage::v277,
        "High-pressure sodium; recommend LED retrofit"},
};

// Shared out in rotation like the fixtures: Maple Court takes entries 0 and 1, Summit Office Park
// 2 and 0, Lakeside 1, 2 and 0.
const SamplePole kPoles[] = {
    {"North Lot", PoleMaterial::aluminum, PoleColor::bronze, 25, 2, PoleLightTechnology::hps, 250,
        "Recommend LED retrofit"},
    {"South Lot", PoleMaterial::steel, PoleColor::black, 30, 1, PoleLightTechnology::led, 150, nullptr},
    {"Drive Aisle", PoleMaterial::concrete, PoleColor::gray, 20, 1, PoleLightTechnology::metalHalide, 400,
        "Base shows corrosion"},
};

struct SampleArea
{
    AreaType type;
    const char* name;
    const char* floor;
    const char* description;
    // Counts only. Which entries an area gets depends on how many the areas before it took, so
    // changing one number also shifts the equipment of later areas.
    int fixtures;
    int poles;
};

// The text fields share one type and are filled by position, so two swapped values still compile
// and end up in the wrong column.
struct SampleAudit
{
    const char* name;
    const char* address;
    const char* city;
    const char* state;
    const char* postalCode;
    const char* client;
    const char* utility;
    BuildingType building;
    AuditStatus status;
    qint64 squareFeet;
    bool teamEditing;
    // Ages rather than dates, so the samples look equally recent whenever seed() runs.
    qint64 createdHoursAgo;
    qint64 updatedHoursAgo;
    const char* notes;
    std::vector<SampleArea> areas;
    // An audit that asks for templates needs at least one area, because the first area's id goes
    // into the template data.
    int fixtureTemplates;
    int poleTemplates;
};

// Built on the first call and kept from then on, so the nested vectors cost nothing until samples
// are wanted and the returned reference stays valid.
const std::vector<SampleAudit>& audits()
{
    using A = AreaType;
    static const std::vector<SampleAudit> list = {
        {"Harbor View Hotel", "410 Bayfront Drive", "Tampa", "FL", "33602", "Harbor View Hospitality Group",
            "Tampa Electric", BuildingType::hospitality, AuditStatus::completed, 125000, false, 7 * 24,
            2 * 24, "Full interior and parking audit; retrofit proposal sent.",
            {{A::interior, "Guest Floors", "2-8", "Corridors and stairwells of the guest floors", 3, 0},
                {A::interior, "Lobby and Lounge", "1", "Front desk, lobby and lounge", 2, 0},
                {A::interior, "Back of House", "B1", "Kitchen, laundry and storage", 2, 0},
                {A::exterior, "Porte-Cochere", nullptr, "Covered entrance drive", 1, 0}},
            1, 0},
        {"Maple Court Apartments", "1250 Maple Avenue", "Columbus", "OH", "43215", "Maple Court Residential",
            "AEP Ohio", BuildingType::multiFamily, AuditStatus::inProgress, 85000, true, 3 * 24, 4,
            "Common areas first; units later.",
            {{A::interior, "Common Hallways", "1-4", "Hallways and stairs of buildings A and B", 3, 0},
                {A::interior, "Clubhouse", "1", "Leasing office and fitness room", 2, 0},
                {A::exterior, "Parking Lot", nullptr, "Resident parking, 120 spaces", 0, 2}},
            0, 1},
        {"Riverside Plaza Retail", "88 Riverside Parkway", "Sacramento", "CA", "95814", "Riverside Plaza LLC",
            "SMUD", BuildingType::retail, AuditStatus::draft, 145000, false, 24, 24, nullptr,
            {{A::interior, "Anchor Store", "1", "Sales floor of the anchor tenant", 0, 0}}, 0, 0},
        {"Summit Office Park", "3300 Summit Boulevard", "Denver", "CO", "80202", "Summit Properties",
            "Xcel Energy", BuildingType::commercialOffice, AuditStatus::inProgress, 85000, true, 5 * 24, 2,
            "Tenant floors audited; garage pending.",
            {{A::interior, "Floor 1 Offices", "1", "Open office and meeting rooms", 3, 0},
                {A::exterior, "Entrance Canopy", nullptr, "Canopy and walkway lights", 3, 0},
                {A::interior, "Floor 2 Offices", "2", "Private offices, break room and restrooms", 7, 0},
                {A::exterior, "Visitor Parking", nullptr, "Front lot", 0, 2}},
            3, 1},
        {"Lakeside Medical Center", "5000 Lakeshore Road", "Madison", "WI", "53703", "Lakeside Health",
            "Madison Gas and Electric", BuildingType::healthcare, AuditStatus::completed, 225000, false,
            21 * 24, 14 * 24, "Patient wings and parking complete.",
            {{A::interior, "East Wing", "2", "Patient rooms and nurse station", 2, 0},
                {A::interior, "Imaging", "1", "Imaging suite and waiting room", 1, 0},
                {A::interior, "Central Plant", "B1", "Mechanical rooms", 3, 0},
                {A::exterior, "Staff Parking", nullptr, "Staff lot behind the east wing", 0, 3}},
            0, 0},
    };
    return list;
}

// A nullptr in the tables means "no value" and gives an empty optional. Without the check the
// optional would be set and hold a null string.
std::optional<QString> text(const char* value)
{
    return value ? std::optional<QString>(QString::fromUtf8(value)) : std::nullopt;
}

// Serves rows and templates alike: seed() passes the area's own id and a staggered time for a row,
// but the first area's id and the audit's creation time for a template.
Fixture demoFixture(const SampleFixture& f, const QString& areaId, const QDateTime& createdAt)
{
    Fixture fixture;
    fixture.areaId = areaId;
    fixture.roomName = QString::fromUtf8(f.room);
    fixture.fixtureType = f.type;
    fixture.quantity = f.quantity;
    fixture.lampTechnology = f.technology;
    fixture.lampsPerFixture = f.lamps;
    fixture.colorTemperature = f.colour;
    fixture.wattage = f.watts;
    // Of the nine table entries only Lobby is a recessed can; the others keep Fixture's default
    // diameter.
    if (f.type == FixtureType::recessedCan) {
        fixture.diameter = QStringLiteral("6");
    }
    fixture.mountingType = f.mounting;
    fixture.mountingSurface = f.surface;
    fixture.controlType = f.control;
    fixture.voltage = f.voltage;
    fixture.notes = text(f.notes);
    fixture.createdAt = createdAt;
    fixture.updatedAt = createdAt;
    return fixture;
}

Pole demoPole(const SamplePole& p, const QString& areaId, const QDateTime& createdAt)
{
    Pole pole;
    pole.areaId = areaId;
    pole.spaceName = QString::fromUtf8(p.space);
    pole.material = p.material;
    pole.color = p.colour;
    pole.height = p.height;
    pole.headsPerPole = p.heads;
    pole.headTechnology = p.technology;
    pole.headWattage = p.watts;
    // Derived from the note, as SamplePole has no field for it: "Base shows corrosion" gives true,
    // a null note false. The match is case-sensitive, so rewording a note can change the flag.
    pole.hasCorrosion = p.notes && QByteArray(p.notes).contains("corrosion");
    pole.notes = text(p.notes);
    pole.createdAt = createdAt;
    pole.updatedAt = createdAt;
    return pole;
}

} // namespace

// Keeps references, so the database service and the repository must outlive this object. A clock
// that returns a fixed time makes the seeded dates repeatable.
DemoData::DemoData(DatabaseService& database, TemplateRepository& templates, Clock clock)
    : m_database(database)
    , m_templates(templates)
    , m_clock(std::move(clock))
{ }

QList<Collaborator> DemoData::teamMembers()
{
    const QString auditId = newRecordId();
    QList<Collaborator> team;
    for (const QString& name : {QStringLiteral("Maya"), QStringLiteral("Theo")}) {
        // The device id comes from the lower-cased name, "Maya" giving demo_device_maya, so it is
        // the same on each call while the audit id changes.
        team.append(Collaborator{name, QStringLiteral("demo_device_") + name.toLower(), auditId});
    }
    return team;
}

bool DemoData::seed()
{
    try {
        // Has its own Transaction, finished before the first audit begins, so an audit that fails
        // later does not bring the cleared rows back.
        clearLocalTables(m_database);
        // Read once, so all the audits are dated from the same moment however long the writing
        // takes.
        const QDateTime now = m_clock();
        Database& db = m_database.database();
        // Not reset between areas or audits, which is what varies the equipment: Harbor View Hotel
        // uses entries 0 to 7, so Maple Court's first area gets 8, then wraps around to 0 and 1.
        int fixtureTurn = 0;
        int poleTurn = 0;
        for (const SampleAudit& sample : audits()) {
            // One commit per audit rather than per row; an audit that fails leaves the earlier ones.
            Transaction transaction(db);
            // No id is assigned in this function. The child rows below link to the id that a
            // default-constructed project or area already holds.
            Project project;
            project.name = QString::fromUtf8(sample.name);
            project.address = text(sample.address);
            project.city = text(sample.city);
            project.state = text(sample.state);
            project.postalCode = text(sample.postalCode);
            project.clientName = text(sample.client);
            project.utilityCompany = text(sample.utility);
            project.buildingType = sample.building;
            project.buildingSqFt = sample.squareFeet;
            project.summaryNotes = text(sample.notes);
            project.status = sample.status;
            project.creatorName = QStringLiteral("Demo User");
            project.allowTeamEditing = sample.teamEditing;
            // Hours become seconds, negated to go back in time: 7 * 24 = 168 hours is 604800
            // seconds, so Harbor View Hotel is created a week before now.
            project.createdAt = now.addSecs(-sample.createdHoursAgo * 3600);
            project.updatedAt = now.addSecs(-sample.updatedHoursAgo * 3600);
            // Completion takes the time of the last update, two days ago for Harbor View Hotel;
            // audits with another status leave completedAt unset here.
            if (sample.status == AuditStatus::completed) {
                project.completedAt = project.updatedAt;
            }
            // The audit goes in before its areas, and each area before its fixtures and poles, so
            // no row refers to a parent that is yet to be written.
            DatabaseService::insertRow(db, QStringLiteral("projects"), project.toMap());

            qint64 minute = 0;
            QString firstAreaId;
            for (const SampleArea& sampleArea : sample.areas) {
                Area area;
                area.projectId = project.id;
                area.name = QString::fromUtf8(sampleArea.name);
                area.areaType = sampleArea.type;
                area.floor = text(sampleArea.floor);
                area.description = text(sampleArea.description);
                // Minutes apart, so the areas list in the order above.
                area.createdAt = project.createdAt.addSecs(60 * ++minute);
                area.updatedAt = area.createdAt;
                DatabaseService::insertRow(db, QStringLiteral("areas"), area.toMap());
                // Remembers the first area only; the templates below need an area id to fill a
                // complete row.
                if (firstAreaId.isEmpty()) {
                    firstAreaId = area.id;
                }
                for (int i = 0; i < sampleArea.fixtures; ++i) {
                    const SampleFixture& f = kFixtures[fixtureTurn++ % std::size(kFixtures)];
                    // Each fixture is one second later than the one before, starting one second
                    // after its area. The largest sample area has seven, so they all fall before
                    // the next area's minute.
                    const Fixture fixture = demoFixture(f, area.id, area.createdAt.addSecs(i + 1));
                    DatabaseService::insertRow(db, QStringLiteral("fixtures"), fixture.toMap());
                }
                for (int i = 0; i < sampleArea.poles; ++i) {
                    const SamplePole& p = kPoles[poleTurn++ % std::size(kPoles)];
                    const Pole pole = demoPole(p, area.id, area.createdAt.addSecs(i + 1));
                    DatabaseService::insertRow(db, QStringLiteral("poles"), pole.toMap());
                }
            }
            // Starts from the first entry for each audit and leaves fixtureTurn alone, so
            // templates do not disturb the rotation: Summit Office Park's three are made from
            // Lobby, Corridor and Office 101.
            for (int i = 0; i < sample.fixtureTemplates; ++i) {
                const SampleFixture& f = kFixtures[i % std::size(kFixtures)];
                // The data is a whole row, as a saved template's is: the library and the add menu read
                // it as a fixture row, which a few loose fields are not.
                m_templates.insertLocalFixtureTemplate(project.id,
                    QString::fromUtf8(f.room) + QStringLiteral(" fixture"),
                    templateDataOf(demoFixture(f, firstAreaId, project.createdAt)));
            }
            for (int i = 0; i < sample.poleTemplates; ++i) {
                const SamplePole& p = kPoles[i % std::size(kPoles)];
                m_templates.insertLocalPoleTemplate(project.id,
                    QString::fromUtf8(p.space) + QStringLiteral(" pole"),
                    templateDataOf(demoPole(p, firstAreaId, project.createdAt)));
            }
            // Reached only when the audit's rows and templates have all been written. A throw
            // above skips it, and the Transaction's destructor rolls back before the catch block
            // runs.
            transaction.commit();
        }
        return true;
    } catch (const std::exception& error) {
        qCWarning(lcDemo).noquote() << "[Demo] Seeding failed:" << error.what();
        return false;
    }
}

// Called inside a caller's transaction, this runs as a savepoint, and the deletion becomes final
// only when the outer one commits.
void DemoData::clearLocalTables(DatabaseService& database)
{
    Database& db = database.database();
    Transaction transaction(db);
    // SQLite cannot bind a table name, so the names from this fixed list are joined into the SQL.
    // A new table that refers to one of these belongs ahead of it.
    for (const char* table : {"pole_floods", "fixtures", "poles", "fixture_templates", "pole_templates",
             "smart_defaults", "photo_upload_queue", "areas", "projects"}) {
        db.exec(QStringLiteral("DELETE FROM ") + QLatin1String(table));
    }
    transaction.commit();
}

QStringList DemoData::endDemoMode(DatabaseService& database, QStringList* work)
{
    Database& db = database.database();
    // Opened before the first read, so the ids, the queued work and the emptied queues all belong
    // to one state of the database.
    Transaction transaction(db);
    QStringList ids;
    Statement st = db.prepare(QStringLiteral("SELECT id FROM projects"));
    while (st.step()) {
        ids << st.text(0);
    }
    // Must run before the deletes below: it looks in both queues, and once they are empty it would
    // find nothing for any audit.
    if (work)
        *work = auditsWithQueuedWork(database, ids);
    db.exec(QStringLiteral("DELETE FROM sync_queue"));
    db.exec(QStringLiteral("DELETE FROM photo_upload_queue"));
    transaction.commit();
    return ids;
}

// Opens no transaction of its own, so under endDemoMode() it reads within the one already open.
// The result keeps the order of projectIds.
QStringList DemoData::auditsWithQueuedWork(DatabaseService& database, const QStringList& projectIds)
{
    Database& db = database.database();
    QStringList found;
    for (const QString& id : projectIds) {
        // ?1 stands in three places but is bound once. Only the existence of a row matters, hence
        // the constant 1; the condition on projects drops an id whose audit is gone even if queue
        // entries remain.
        Statement st
            = db.prepare(QStringLiteral("SELECT 1 FROM projects WHERE id = ?1 AND ("
                                        "EXISTS (SELECT 1 FROM sync_queue WHERE projectId = ?1) OR "
                                        "EXISTS (SELECT 1 FROM photo_upload_queue WHERE projectId = ?1))"));
        st.bind(1, id);
        if (st.step())
            found << id;
    }
    return found;
}

// One transaction covers the whole list, so a failure on one id also restores the audits deleted
// before it. An id that matches no row simply deletes nothing.
void DemoData::removeAudits(DatabaseService& database, const QStringList& projectIds)
{
    Database& db = database.database();
    Transaction transaction(db);
    for (const QString& id : projectIds) {
        // Areas, fixtures, poles and templates go with the audit row.
        db.prepare(QStringLiteral("DELETE FROM sync_queue WHERE projectId = ?")).bind(1, id).run();
        // The Statement is a temporary that goes back to the cache at the end of the line, ready
        // for the next id.
        db.prepare(QStringLiteral("DELETE FROM photo_upload_queue WHERE projectId = ?")).bind(1, id).run();
        db.prepare(QStringLiteral("DELETE FROM projects WHERE id = ?")).bind(1, id).run();
    }
    transaction.commit();
}
