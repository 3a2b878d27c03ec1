/*
 * Lays a database, its repositories and a fake cloud over one temporary folder and fills them with
 * a fixed audit. Rows are written through the repositories, which share one sync queue, so tests
 * can read the waiting changes or clear them. The cloud copy is made from the local row, so the
 * audit has to be seeded before it is put there. Signing in first supplies the device tag and the
 * schema that the seeded row and the cloud table rely on.
 */
#include "support/AuditFixture.h"

#include <QTest>

#include "model/Fixture.h"
#include "model/Pole.h"

// Members are built in the order the class declares them, not in the order written here: the
// folder before the database, the queue before the repositories and the cloud before the project
// repository that takes its pointer. Destruction runs the other way, so the folder is removed
// after the database has closed.
AuditFixture::AuditFixture()
    : database({dir.filePath(QStringLiteral("databases")), dir.filePath(QStringLiteral("legacy"))})
    , queue(database)
    , areas(std::make_shared<AreaRepository>(queue))
    , projects(std::make_shared<ProjectRepository>(queue, cloud.get()))
    , fixtures(queue)
    , poles(queue)
    , settings(std::make_unique<QSettings>(dir.filePath(QStringLiteral("prefs.ini")), QSettings::IniFormat))
{
    company.follow(settings);
}

void AuditFixture::signIn()
{
    // Loads, changes and saves the whole record, so settings not named here keep their values.
    AppSettings s = settings.load();
    s.companyCode = QStringLiteral("ACME");
    s.companyId = QStringLiteral("company-1");
    s.companySchema = QStringLiteral("acme");
    s.companyName = QStringLiteral("Acme Lighting");
    s.userName = QStringLiteral("Dana");
    s.userEmail = QStringLiteral("dana@example.com");
    s.companyUserId = QStringLiteral("cu-1");
    s.isConnected = true;
    settings.save(s);
}

Project AuditFixture::seedAudit(AuditStatus status)
{
    Project p;
    p.id = QStringLiteral("audit-1");
    p.name = QStringLiteral("Main Street Plaza");
    p.address = QStringLiteral("12 Oak Street");
    p.city = QStringLiteral("Springfield");
    p.state = QStringLiteral("IL");
    p.postalCode = QStringLiteral("62704");
    p.clientName = QStringLiteral("Acme Properties");
    p.buildingType = BuildingType::retail;
    p.buildingSqFt = 12500;
    p.utilityCompany = QStringLiteral("Ameren Illinois");
    p.summaryNotes = QStringLiteral("Burn hours 12/day; lobby on a timeclock.");
    // Read from the settings as they are at this moment, so signIn() has to come first if the row
    // is to carry the tag of the signed-in user.
    p.deviceId = settings.load().deviceTag();
    p.creatorName = QStringLiteral("Dana");
    p.creatorUserId = QStringLiteral("cu-1");
    // Fixed times instead of the current one keep the seeded row the same from run to run.
    p.createdAt = QDateTime(QDate(2026, 12, 1), QTime(8, 0));
    p.updatedAt = QDateTime(QDate(2026, 12, 2), QTime(8, 0));
    projects->createProject(p);

    const Area interior
        = addArea(p.id, QStringLiteral("Lobby and Offices"), AreaType::interior, QStringLiteral("Level 2"));
    // Two records in one area, 12 fixtures together, so sums over records and counts of records
    // differ.
    addFixtures(interior.id, 8);
    addFixtures(interior.id, 4);
    const Area exterior = addArea(p.id, QStringLiteral("North Parking Lot"), AreaType::exterior);
    addPoles(exterior.id, 6);
    // Built here and not with addArea() because the panel's voltage, amperage and phase have to be
    // set before the area is stored.
    Area panel{.projectId = p.id,
        .name = QStringLiteral("Main Electrical Room"),
        .areaType = AreaType::electricalPanel};
    panel.panelVoltage = PanelVoltage::v120_208;
    panel.panelAmperage = PanelAmperage::a200;
    panel.panelPhase = PanelPhase::threePhase;
    panel.createdAt = QDateTime(QDate(2026, 12, 1), QTime(9, 30));
    areas->createArea(panel);
    interiorId = interior.id;
    exteriorId = exterior.id;
    panelId = panel.id;
    if (status != AuditStatus::inProgress) {
        if (status == AuditStatus::completed)
            projects->markComplete(p.id);
    }
    // Read back from the database, so the caller sees the row as stored, including what
    // markComplete() changed. The result is dereferenced unchecked and relies on createProject()
    // having stored it.
    return *database.projectById(p.id);
}

Area AuditFixture::addArea(
    const QString& projectId, const QString& name, AreaType type, const std::optional<QString>& floor)
{
    // Gives each area a creation time one second after the one before: 9:00:01 for the first,
    // 9:00:02 for the second. The counter lives as long as the process and is shared by all
    // fixtures, so tests can rely on the order but not on the exact time.
    static int order = 0;
    Area area{.projectId = projectId, .name = name, .areaType = type};
    area.floor = floor;
    area.createdAt = QDateTime(QDate(2026, 12, 1), QTime(9, 0)).addSecs(++order);
    areas->createArea(area);
    return area;
}

// The quantity goes into one record; it is not the number of records. Call it again for a second
// record.
void AuditFixture::addFixtures(const QString& areaId, int quantity)
{
    Fixture fixture{.areaId = areaId,
        .roomName = QStringLiteral("Room"),
        .fixtureType = FixtureType::troffer2x4,
        .quantity = quantity,
        .lampTechnology = LampTechnology::led,
        .lampsPerFixture = 2,
        .colorTemperature = ColorTemperature::k4000,
        .wattage = std::nullopt,
        .mountingType = MountingType::recessedDropCeiling,
        .mountingSurface = MountingSurface::dropCeiling,
        .controlType = ControlType::wallSwitch,
        .voltage = Voltage::v120};
    fixtures.insertFixture(fixture);
}

void AuditFixture::addPoles(const QString& areaId, int quantity)
{
    // Designated initialisers must follow the order in which the struct declares its members, so
    // reordering the model stops this from compiling.
    Pole pole{.areaId = areaId,
        .spaceName = QStringLiteral("North"),
        .material = PoleMaterial::steel,
        .color = PoleColor::black,
        .height = std::nullopt,
        .headsPerPole = 1,
        .headTechnology = PoleLightTechnology::led,
        .headVoltage = PoleVoltage::v277,
        .headWattage = std::nullopt,
        .baseType = PoleBaseType::directBurial,
        .hasPhotocell = false,
        .quantity = quantity};
    poles.insertPole(pole);
}

QStringList AuditFixture::syncEntries()
{
    QStringList list;
    for (const SyncQueueEntry& entry : queue.pending())
        list.append(entry.tableName + QLatin1Char(':') + entry.operation + QLatin1Char(':') + entry.recordId);
    return list;
}

void AuditFixture::putAuditInTheCloud(const std::function<void(Project&)>& change)
{
    // Needs the seeded audit, as the result is dereferenced unchecked. The row is a copy: a change
    // made to it reaches the cloud table and leaves the local database as it was, which is how a
    // test makes the two differ.
    Project row = *database.projectById(QStringLiteral("audit-1"));
    if (change)
        change(row);
    // Replaces the table's content with this single row. The table name is the schema set by
    // signIn(), "acme", followed by "_projects".
    cloud->tables[QStringLiteral("acme_projects")] = {row.toCloudRow(
        row.deviceId.value_or(QString()), row.creatorName.value_or(QString()), row.creatorUserId)};
    // Comes last so that the entries left by seeding do not look like local changes made after the
    // cloud copy.
    clearQueue();
}

void AuditFixture::clearQueue()
{
    for (const SyncQueueEntry& entry : queue.pending())
        queue.remove(entry.id);
}

void AuditFixture::addLiveSessionStartRows()
{
    // Columns and rows can be added only while a test's _data function runs, so this is to be
    // called from one.
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<bool>("cloudRefuses");
    QTest::addColumn<bool>("started");
    QTest::newRow("started") << true << false << true;
    QTest::newRow("the cloud refuses") << true << true << false;
    QTest::newRow("no company") << false << false << false;
}

void AuditFixture::readyLiveSessionStart(bool signedIn, bool cloudRefuses)
{
    putAuditInTheCloud();
    if (!signedIn) {
        // Clears just the schema; the company's id, its name and the connected flag stay as
        // signIn() left them.
        AppSettings s = settings.load();
        s.companySchema.reset();
        settings.save(s);
    }
    // Queued after the cloud row is in place, so the refusal is there for the call the test itself
    // makes.
    if (cloudRefuses)
        cloud->failures.push_back(
            Error{QStringLiteral("XX000"), QStringLiteral("boom"), {}, Error::Kind::Rest, 500});
}
