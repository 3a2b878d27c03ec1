#include "support/templates/TemplateLibraryFixture.h"

#include <QCoroTask>
#include <QSettings>

#include "cloud/backend/AuthClient.h"
#include "model/Project.h"
#include "model/TemplateData.h"
#include "support/BackendTestClient.h"

namespace {

const QString kPassword = QStringLiteral("pw");

QCoro::Task<> signInAgain(std::shared_ptr<SupabaseClient> client, QString email)
{
    auto signing = client->auth().signInWithPassword(email, kPassword);
    co_await signing;
}

QString idNamed(const QList<QVariantMap>& rows, const QString& name)
{
    // The first match wins, and an empty string means that no row has the name.
    for (const QVariantMap& row : rows)
        if (row.value(QStringLiteral("name")).toString() == name)
            return row.value(QStringLiteral("id")).toString();
    return {};
}

} // namespace

TemplateLibraryFixture::TemplateLibraryFixture()
    : database({dir.filePath(QStringLiteral("databases")), dir.filePath(QStringLiteral("legacy"))})
    , settings(std::make_unique<QSettings>(dir.filePath(QStringLiteral("prefs.ini")), QSettings::IniFormat))
{
    company.follow(settings);
    // A failed start does not stop the constructor; the outcome is kept in m_started.
    m_started = standIn.start();
    companyId
        = standIn.addCompany(QStringLiteral("acme"), QStringLiteral("ACME"), QStringLiteral("Acme Lighting"));
    ann = standIn.addUser(QStringLiteral("ann@acme.test"), kPassword, companyId, true);
    ben = standIn.addUser(QStringLiteral("ben@acme.test"), kPassword, companyId, false);
    client = makeStandInClient(standIn);
    std::shared_ptr<SupabaseClient> backend = client;
    // m_email is read when the login runs, so it follows the user who signed in last. The lambda
    // captures this, so the fixture must outlive any login the cloud client starts.
    cloud = std::make_shared<SupabaseAuditCloudClient>(
        [this, backend]() { return signInAgain(backend, m_email); }, [backend] { return backend; });
    templates = std::make_shared<TemplateRepository>(database, cloud.get(), company);
    // The controller and the local template helpers all use this id.
    Project audit{.id = QStringLiteral("audit-1"), .name = QStringLiteral("Main Street Plaza")};
    DatabaseService::insertRow(database.database(), QStringLiteral("projects"), audit.toMap());
}

bool TemplateLibraryFixture::signIn(User user)
{
    // Succeeds without touching anything: this is no sign-out, and an earlier user's session and
    // settings stay.
    if (user == User::nobody)
        return true;
    const bool isAnn = user == User::ann;
    m_email = isAnn ? ann.email : ben.email;
    // Settings are saved only after the backend accepts the login, so a refused one leaves them as
    // they were, though m_email has already changed.
    if (!QCoro::waitFor(client->auth().signInWithPassword(m_email, kPassword)).ok())
        return false;
    // Loaded first, so the settings not set below keep their values.
    AppSettings s = settings.load();
    s.companyCode = QStringLiteral("ACME");
    s.companyId = companyId;
    s.companySchema = QStringLiteral("acme");
    s.companyName = QStringLiteral("Acme Lighting");
    s.userName = isAnn ? QStringLiteral("Ann") : QStringLiteral("Ben");
    s.userEmail = m_email;
    s.companyUserId = isAnn ? ann.companyUserId : ben.companyUserId;
    s.isCompanyAdmin = isAnn;
    s.isConnected = true;
    settings.save(s);
    return true;
}

std::shared_ptr<TemplateLibraryController> TemplateLibraryFixture::makeController(
    TemplateLibraryController::Options options, std::shared_ptr<TemplateLibraryChannel> ownChannel)
{
    TemplateLibraryController::Dependencies deps;
    // The database, settings and company are handed over as plain pointers, so the controller must
    // not outlive this fixture.
    deps.database = &database;
    deps.templates = templates;
    deps.settings = &settings;
    deps.company = &company;
    // Controllers made without a channel of their own share the fixture's, so a change sent there
    // can reach them all.
    deps.channel = ownChannel ? std::move(ownChannel) : channel;
    return std::make_shared<TemplateLibraryController>(QStringLiteral("audit-1"), std::move(deps), options);
}

QString TemplateLibraryFixture::addLocalPole(const QString& name, const Pole& pole)
{
    templates->insertLocalPoleTemplate(QStringLiteral("audit-1"), name, templateDataOf(pole));
    // The id is looked up by name after the insert, so the name must be unique among the audit's
    // pole templates.
    return idNamed(database.poleTemplatesOfProject(QStringLiteral("audit-1")), name);
}

QString TemplateLibraryFixture::addLocalFixture(const QString& name, const Fixture& fixture)
{
    templates->insertLocalFixtureTemplate(QStringLiteral("audit-1"), name, templateDataOf(fixture));
    // Looked up among the fixture templates only, so a pole template may carry the same name.
    return idNamed(database.fixtureTemplatesOfProject(QStringLiteral("audit-1")), name);
}

void TemplateLibraryFixture::addGlobalPole(const QString& id, const QString& name, const Pole& pole,
    const std::optional<QString>& createdById, const QString& createdAt)
{
    QJsonObject row{{QStringLiteral("id"), id}, {QStringLiteral("name"), name},
        {QStringLiteral("pole_data"), templateDataOf(pole)},
        {QStringLiteral("created_by_name"), QStringLiteral("Teammate")},
        {QStringLiteral("created_by_device"), QStringLiteral("Teammate_dev9")},
        {QStringLiteral("created_at"), createdAt}, {QStringLiteral("synced_at"), createdAt}};
    // Without an id the key is left out of the row instead of being stored as null.
    if (createdById)
        row.insert(QStringLiteral("created_by_id"), *createdById);
    // Put into the table without going through the client, so it works with nobody signed in.
    standIn.tables().insertRow(QStringLiteral("acme_pole_templates"), row);
}
