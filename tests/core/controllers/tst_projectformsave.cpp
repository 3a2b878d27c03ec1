#include <QNetworkAccessManager>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "cloud/lookup/UtilityLookup.h"
#include "core/controllers/ProjectFormController.h"
#include "core/settings/CurrentCompany.h"
#include "core/settings/SettingsStore.h"
#include "support/chat/ChatStandIn.h"

using FormField = ProjectFormController::Field;
using Owner = ProjectFormController::OwnerDefaults;

namespace {

// The form opens two days before it is saved, and both times are later than those in the stored
// audit. A test can therefore tell which one ended up in createdAt or updatedAt.
const QDateTime opened(QDate(2026, 12, 14), QTime(9, 30));
const QDateTime savedAt(QDate(2026, 12, 16), QTime(15, 0));

// Device tag, name and user id are the same as in storedAudit, so a form made with these defaults
// edits the user's own audit.
Owner owner()
{
    return Owner{QStringLiteral("Dana_dev1"), QStringLiteral("Dana"), QStringLiteral("cu-1"), true};
}

// A completed audit with a running collaboration. An edit has to carry over the state that no form
// field shows, and the tests compare against these values.
Project storedAudit()
{
    Project p;
    p.id = QStringLiteral("audit-1");
    p.name = QStringLiteral("Main Street Plaza");
    p.address = QStringLiteral("12 Oak Street");
    p.city = QStringLiteral("Springfield");
    p.state = QStringLiteral("IL");
    p.postalCode = QStringLiteral("62704");
    p.clientName = QStringLiteral("Acme");
    p.buildingType = BuildingType::retail;
    p.buildingSqFt = 12500;
    p.utilityCompany = QStringLiteral("Ameren Illinois");
    p.summaryNotes = QStringLiteral("Burn hours 12/day");
    p.status = AuditStatus::completed;
    p.completedAt = QDateTime(QDate(2026, 12, 10), QTime(10, 0));
    p.deviceId = QStringLiteral("Dana_dev1");
    p.creatorName = QStringLiteral("Dana");
    p.creatorUserId = QStringLiteral("cu-1");
    p.allowTeamEditing = true;
    p.isCollaborationActive = true;
    p.activeCollaborationId = QStringLiteral("1700000000000");
    p.createdAt = QDateTime(QDate(2026, 12, 1), QTime(8, 0));
    // Starting equal to completedAt, updatedAt can only become later than it if a save writes its
    // own time.
    p.updatedAt = *p.completedAt;
    return p;
}

// Without a project the form makes a new audit. Passing std::nullopt as defaults stands for a form
// whose owner is not known yet. There is no utility lookup, so no test using this reaches the
// network.
std::unique_ptr<ProjectFormController> newAuditForm(std::optional<Owner> defaults = owner())
{
    auto form = std::make_unique<ProjectFormController>(nullptr, nullptr, std::nullopt, opened);
    form->setOwnerDefaults(defaults);
    return form;
}

// The opening time is passed here too, but an edit shows the project's own createdAt as its audit
// date.
std::unique_ptr<ProjectFormController> editForm(
    const Project& project, std::optional<Owner> defaults = owner())
{
    auto form = std::make_unique<ProjectFormController>(nullptr, nullptr, project, opened);
    form->setOwnerDefaults(defaults);
    return form;
}

} // namespace

class TestProjectFormSave : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void newAuditStartsWithTheDefaults()
    {
        auto form = newAuditForm();
        QCOMPARE(form->buildingType(), BuildingType::commercialOffice);
        QCOMPARE(form->auditDate(), opened);
        QVERIFY(!form->allowTeamEditing());
        QVERIFY(!form->nameHasText());
        QVERIFY(!form->detailsExpanded());
        QCOMPARE(form->detailsToggleText(), QStringLiteral("Add client name"));
    }

    // The size is shown grouped, 12500 as "12,500", which is also a form that save can read back.
    void editFormShowsTheStoredAudit()
    {
        auto form = editForm(storedAudit());
        QCOMPARE(form->text(FormField::SquareFeet), QStringLiteral("12,500"));
        QCOMPARE(form->text(FormField::Name), QStringLiteral("Main Street Plaza"));
        QCOMPARE(form->buildingType(), BuildingType::retail);
        QCOMPARE(form->auditDate(), storedAudit().createdAt);
        QVERIFY(form->nameHasText());
        QVERIFY(!form->detailsExpanded());
        // The collapsed section says what it hides: the stored client name and notes each add a
        // part to the text. Expanded, the text no longer lists them.
        QCOMPARE(
            form->detailsToggleText(), QStringLiteral("Add client name · Client name added · Notes added"));
        form->toggleDetails();
        QCOMPARE(form->detailsToggleText(), QStringLiteral("Hide additional details"));
    }

    // A name of spaces counts as empty: save returns no project and raises nameError. The same
    // form can then be corrected and saved, and the name is stored without its outer spaces.
    void blankNameIsRefused()
    {
        auto form = newAuditForm();
        form->userEdited(FormField::Name, QStringLiteral("   "));
        QVERIFY(!form->save(savedAt));
        QVERIFY(form->nameError());
        form->userEdited(FormField::Name, QStringLiteral("  Warehouse 4 "));
        const auto project = form->save(savedAt);
        QVERIFY(project);
        QVERIFY(!form->nameError());
        QCOMPARE(project->name, QStringLiteral("Warehouse 4"));
    }

    // Commas and outer spaces are dropped before the number is read, so " 2,000 " gives 2000. Text
    // with no digits left, such as ",,,", gives no size at all, not zero.
    void sizeIsReadFromItsText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<qint64>>("size");
        QTest::newRow("grouped") << "12,500" << std::optional<qint64>(12500);
        QTest::newRow("plain") << "800" << std::optional<qint64>(800);
        QTest::newRow("empty") << "" << std::optional<qint64>();
        QTest::newRow("only commas") << ",,," << std::optional<qint64>();
        QTest::newRow("spaces around") << " 2,000 " << std::optional<qint64>(2000);
    }
    void sizeIsReadFromItsText()
    {
        QFETCH(QString, text);
        auto form = newAuditForm();
        // The name is needed although the test is about size: a blank one makes save return
        // nothing, and the result is dereferenced below.
        form->userEdited(FormField::Name, QStringLiteral("Site"));
        form->userEdited(FormField::SquareFeet, text);
        QTEST(form->save(savedAt)->buildingSqFt, "size");
    }

    void newAuditRecord()
    {
        auto form = newAuditForm();
        form->userEdited(FormField::Name, QStringLiteral("Site"));
        form->userEdited(FormField::Address, QStringLiteral(" 12 Oak Street "));
        form->userEdited(FormField::City, QStringLiteral("   "));
        form->userEdited(FormField::UtilityCompany, QStringLiteral("Ameren Illinois"));
        form->setBuildingType(BuildingType::industrial);
        form->setAllowTeamEditing(true);
        const Project project = *form->save(savedAt);
        QCOMPARE(project.address, std::optional<QString>(QStringLiteral("12 Oak Street")));
        // A field of spaces is stored as no value, not as an empty string, while the address above
        // just loses its outer spaces.
        QCOMPARE(project.city, std::optional<QString>());
        QCOMPARE(project.utilityCompany, std::optional<QString>(QStringLiteral("Ameren Illinois")));
        QCOMPARE(project.buildingType, BuildingType::industrial);
        QCOMPARE(project.status, AuditStatus::draft);
        QCOMPARE(project.deviceId, std::optional<QString>(QStringLiteral("Dana_dev1")));
        QCOMPARE(project.creatorName, std::optional<QString>(QStringLiteral("Dana")));
        QCOMPARE(project.creatorUserId, std::optional<QString>(QStringLiteral("cu-1")));
        QVERIFY(project.allowTeamEditing);
        QVERIFY(!project.isCollaborationActive);
        QVERIFY(!project.completedAt);
        // Untouched, the audit date is the moment the sheet opened.
        QCOMPARE(project.createdAt, opened);
        // The two times have different sources: createdAt is the audit date and updatedAt the time
        // given to save.
        QCOMPARE(project.updatedAt, savedAt);
        QVERIFY(!project.id.isEmpty());
    }

    void pickedDateIsStored()
    {
        auto form = newAuditForm();
        form->userEdited(FormField::Name, QStringLiteral("Site"));
        // The picked day replaces the opening time in createdAt, midnight included.
        form->setAuditDate(QDateTime(QDate(2026, 11, 3), QTime(0, 0)));
        QCOMPARE(form->save(savedAt)->createdAt, QDateTime(QDate(2026, 11, 3), QTime(0, 0)));
        QVERIFY(!form->isToday(opened));
        // An hour after opening is 10:30 on the same day, so isToday compares the day and not the
        // exact moment.
        form->setAuditDate(opened.addSecs(3600));
        QVERIFY(form->isToday(opened));
    }

    void withoutAConnectionThereIsNoTeamEditing()
    {
        auto form = newAuditForm(Owner{QStringLiteral("dev1"), std::nullopt, std::nullopt, false});
        QVERIFY(!form->showsTeamEditing());
        form->userEdited(FormField::Name, QStringLiteral("Site"));
        // The setter is called although the switch is hidden, to show that save still stores false
        // without a connection.
        form->setAllowTeamEditing(true);
        QVERIFY(!form->save(savedAt)->allowTeamEditing);
        // Before the defaults have arrived the audit has no owner fields.
        auto early = newAuditForm(std::nullopt);
        early->userEdited(FormField::Name, QStringLiteral("Site"));
        const Project project = *early->save(savedAt);
        // Saving does not wait for the defaults; the owner fields stay without a value.
        QVERIFY(!project.deviceId && !project.creatorName && !project.creatorUserId);
    }

    // Fields the form offers take their new values, including empty ones, while identity, status,
    // completion and collaboration come from the stored audit.
    void editKeepsIdentityAndStoresClearsAndDate()
    {
        const Project stored = storedAudit();
        auto form = editForm(stored);
        form->userEdited(FormField::Name, QStringLiteral("Main Street Plaza East"));
        form->userEdited(FormField::SummaryNotes, QString());
        // Spaces clear the stored client name just as an empty text clears the notes.
        form->userEdited(FormField::ClientName, QStringLiteral("  "));
        form->userEdited(FormField::SquareFeet, QString());
        form->setAuditDate(QDateTime(QDate(2026, 11, 20), QTime(0, 0)));
        const Project edited = *form->save(savedAt);
        QCOMPARE(edited.id, stored.id);
        QCOMPARE(edited.status, AuditStatus::completed);
        QCOMPARE(edited.completedAt, stored.completedAt);
        QCOMPARE(edited.deviceId, stored.deviceId);
        QCOMPARE(edited.creatorName, stored.creatorName);
        QCOMPARE(edited.isCollaborationActive, true);
        QCOMPARE(edited.activeCollaborationId, stored.activeCollaborationId);
        QCOMPARE(edited.name, QStringLiteral("Main Street Plaza East"));
        // Emptied fields and a new audit date are stored, not silently kept.
        QCOMPARE(edited.summaryNotes, std::optional<QString>());
        QCOMPARE(edited.clientName, std::optional<QString>());
        QCOMPARE(edited.buildingSqFt, std::optional<qint64>());
        QCOMPARE(edited.createdAt, QDateTime(QDate(2026, 11, 20), QTime(0, 0)));
        // Saved after completion, so the audit screen offers "Complete Changes".
        QVERIFY(edited.updatedAt > *edited.completedAt);
    }

    // The stored audit allows team editing and the test switches it off. From the owner false is
    // stored; from a user with another id and device tag the switch is hidden and the stored true
    // remains.
    void onlyTheOwnerChangesTeamEditing_data()
    {
        QTest::addColumn<Owner>("who");
        QTest::addColumn<bool>("shows");
        QTest::addColumn<bool>("stored");
        QTest::newRow("owner") << owner() << true << false;
        QTest::newRow("another company user")
            << Owner{QStringLiteral("Sam_dev2"), QStringLiteral("Sam"), QStringLiteral("cu-2"), true} << false
            << true;
    }
    void onlyTheOwnerChangesTeamEditing()
    {
        QFETCH(Owner, who);
        auto form = editForm(storedAudit(), who);
        QTEST(form->showsTeamEditing(), "shows");
        form->setAllowTeamEditing(false);
        QTEST(form->save(savedAt)->allowTeamEditing, "stored");
    }

    void ownerDefaultsComeFromTheSettings()
    {
        QTemporaryDir dir;
        // An INI file in the temporary folder keeps the test away from the user's real settings.
        auto prefs
            = std::make_unique<QSettings>(dir.filePath(QStringLiteral("prefs.ini")), QSettings::IniFormat);
        SettingsStore store(std::move(prefs));
        AppSettings settings = store.load();
        settings.companyCode = QStringLiteral("ACME");
        settings.companySchema = QStringLiteral("acme");
        settings.userEmail = QStringLiteral("dana@example.com");
        settings.userName = QStringLiteral("Dana");
        settings.companyUserId = QStringLiteral("cu-1");
        // The settings are saved before the company follows the store and the form starts, so both
        // find them in place.
        store.save(settings);
        CurrentCompany company;
        company.follow(store);
        ProjectFormController form(nullptr, nullptr, std::nullopt, opened);
        form.start(&store, &company);
        QVERIFY(form.ownerDefaults());
        // The test sets no device id itself, so the expected tag is taken from the settings and
        // not written out.
        QCOMPARE(form.ownerDefaults()->deviceTag, std::optional<QString>(settings.deviceTag()));
        QCOMPARE(form.ownerDefaults()->userName, std::optional<QString>(QStringLiteral("Dana")));
        QVERIFY(form.ownerDefaults()->configured);
        QVERIFY(form.showsTeamEditing());
    }

    void openingAnEditWithAPostalCodeLooksUpUtilities()
    {
        ChatStandIn chat;
        QVERIFY(chat.start());
        QNetworkAccessManager network;
        UtilityLookup utilities(
            &network, OutsideServiceEndpoint{QUrl(chat.baseUrl()), ChatStandIn::key, 2000});
        // The location is made of the stored audit's postal code, city and state. The answer is a
        // JSON array held in text, whose one entry becomes the one option.
        chat.setContent(QStringLiteral("62704, Springfield, IL"), QStringLiteral("[\"Ameren Illinois\"]"));
        ProjectFormController form(nullptr, &utilities, storedAudit(), opened);
        // The spy is connected before start, which sets off the lookup, so the finished signal
        // cannot be missed.
        QSignalSpy done(&form, &ProjectFormController::utilityLookupFinished);
        form.start(nullptr);
        QVERIFY(done.wait(3000));
        QCOMPARE(form.utilityOptions(), QStringList{QStringLiteral("Ameren Illinois")});
        QCOMPARE(chat.violations(), QStringList());
        // Four digits are not a full postal code, so this form asks nothing. The count of one
        // below is the first form's question.
        Project shortZip = storedAudit();
        shortZip.postalCode = QStringLiteral("6270");
        ProjectFormController other(nullptr, &utilities, shortZip, opened);
        other.start(nullptr);
        QVERIFY(!other.isLookingUpUtilities());
        QCOMPARE(chat.askedLocations().size(), 1);
    }
};

// No window is needed, but the application object is: waiting for the lookup's signal runs an
// event loop.
QTEST_GUILESS_MAIN(TestProjectFormSave)
#include "tst_projectformsave.moc"
