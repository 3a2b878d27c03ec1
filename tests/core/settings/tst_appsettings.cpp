/*
 * Checks the settings value and the state wrapped around it: JSON in both directions, copies with
 * replaced fields, the device tag, the access rules and the recognition of a demo company. Most
 * cases take one fully connected value and change a single field, so the expected result follows
 * from that field alone. The demo prefix is shared by the whole process, so tests that set it also
 * have to neutralise it. The last test carries the value through a store into the company holder.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include "core/settings/AppSettings.h"
#include "core/settings/CurrentCompany.h"
#include "core/settings/SettingsState.h"
#include "core/settings/SettingsStore.h"
#include "model/RowError.h"

namespace {

// A limited, non-admin user with every field needed for a configured company. Other tests rely on
// these exact values, such as the tag built from Ann and the device id, or p1 being allowed and p9
// not.
AppSettings connected()
{
    AppSettings s;
    s.companyCode = QStringLiteral("ACME");
    s.companyId = QStringLiteral("c-1");
    s.companySchema = QStringLiteral("acme");
    s.companyName = QStringLiteral("Acme");
    s.userName = QStringLiteral("Ann");
    s.userEmail = QStringLiteral("ann@acme.test");
    s.deviceId = QStringLiteral("1234abcd-ef01-4a");
    s.isConnected = true;
    // The 250 milliseconds make the round trip fail if the JSON form keeps whole seconds only.
    s.lastSyncAt = QDateTime(QDate(2026, 12, 1), QTime(9, 30, 0, 250));
    s.companyUserId = QStringLiteral("u-1");
    s.accessType = AccessType::limited;
    s.allowedProjectIds = {QStringLiteral("p1"), QStringLiteral("p2")};
    return s;
}

// The device id is the one key a read cannot do without, so this is the smallest object that is
// accepted.
QJsonObject minimal()
{
    return QJsonObject{{QStringLiteral("deviceId"), QStringLiteral("d")}};
}

} // namespace

// The company connection value: its JSON form, copies and the access rules derived from it.
class TestAppSettings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void jsonRoundTrip()
    {
        const AppSettings s = connected();
        QCOMPARE(AppSettings::fromJson(s.toJson()), s);
        const QByteArray text = s.toJsonText();
        QVERIFY(QJsonDocument::fromJson(text).isObject());
        QCOMPARE(QJsonDocument::fromJson(text).object(), s.toJson());
        // The keys come in their own order, not sorted.
        const QStringList keys{"companyCode", "companyId", "companySchema", "companyName", "userName",
            "userEmail", "deviceId", "isConnected", "lastSyncAt", "companyUserId", "isCompanyAdmin",
            "accessType", "allowedProjectIds", "companyInvalid"};
        // Each key must be found further on than the one before. The opening brace is at 0, so the
        // first key is found at 1; a missing key gives -1 and fails at once.
        qsizetype at = 0;
        for (const QString& key : keys) {
            // Quotes and colon are part of the search, so a value with the same text, or a longer
            // key that contains this one, is not taken for the key.
            const qsizetype found = text.indexOf('"' + key.toLatin1() + "\":");
            QVERIFY2(found > at || (at == 0 && found > 0), qPrintable(key));
            at = found;
        }
        QCOMPARE(s.toJson().value(QStringLiteral("accessType")).toString(), QStringLiteral("limited"));
        // A time that was never set is written as an explicit null, so the key is still there.
        QCOMPARE(AppSettings().toJson().value(QStringLiteral("lastSyncAt")), QJsonValue(QJsonValue::Null));
    }

    void missingKeysReadAsDefaults()
    {
        const AppSettings s = AppSettings::fromJson(minimal());
        QCOMPARE(s.deviceId, QStringLiteral("d"));
        QVERIFY(!s.isConnected && !s.isCompanyAdmin && !s.companyInvalid);
        // Without an access type the user counts as having full access, so an older or shorter
        // text does not lock anybody out.
        QCOMPARE(s.accessType, AccessType::full);
        QVERIFY(s.allowedProjectIds.isEmpty());
        QCOMPARE(s.lastSyncAt, std::nullopt);
        QCOMPARE(s.companyCode, std::nullopt);
    }

    void wrongTypesFailTheRead_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value");
        QTest::newRow("deviceId number") << "deviceId" << QJsonValue(7);
        // Null stands for a missing value here: the insert below replaces the valid device id of
        // the minimal object with it.
        QTest::newRow("deviceId missing") << "deviceId" << QJsonValue(QJsonValue::Null);
        QTest::newRow("code number") << "companyCode" << QJsonValue(1);
        // Text is not turned into a flag: the string true is refused as firmly as any other wrong
        // type.
        QTest::newRow("flag text") << "isConnected" << QJsonValue(QStringLiteral("true"));
        QTest::newRow("ids not a list") << "allowedProjectIds" << QJsonValue(QStringLiteral("p1"));
        QTest::newRow("ids of numbers") << "allowedProjectIds" << QJsonValue(QJsonArray{1, 2});
        QTest::newRow("sync time not a time") << "lastSyncAt" << QJsonValue(QStringLiteral("yesterday"));
    }

    void wrongTypesFailTheRead()
    {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        QJsonObject json = minimal();
        json.insert(key, value);
        // Everything but the one key is valid, so the exception can only come from that value. The
        // read fails as a whole instead of falling back to a default.
        QVERIFY_THROWS_EXCEPTION(RowError, AppSettings::fromJson(json));
    }

    void copyWithReplacesButNeverClears()
    {
        const AppSettings s = connected();
        const AppSettings copy
            = s.copyWith({.userEmail = QStringLiteral("new@acme.test"), .isCompanyAdmin = true});
        QCOMPARE(copy.userEmail, QStringLiteral("new@acme.test"));
        QVERIFY(copy.isCompanyAdmin);
        QCOMPARE(copy.companyUserId, s.companyUserId);
        QCOMPARE(copy.deviceId, s.deviceId);
        // An empty optional in the change means keep, not clear, so u-1 survives. A field that has
        // to become empty must be reset on the value itself.
        QCOMPARE(s.copyWith({.companyUserId = std::nullopt}).companyUserId, QStringLiteral("u-1"));
    }

    void derivedValues_data()
    {
        QTest::addColumn<AppSettings>("settings");
        QTest::addColumn<bool>("configured");
        QTest::addColumn<QString>("tag");
        const AppSettings s = connected();
        QTest::newRow("connected") << s << true << "Ann_1234abcd-ef01-4a";
        // An empty e-mail is a present value, yet it counts as not configured, just like a missing
        // schema below.
        QTest::newRow("empty e-mail")
            << s.copyWith({.userEmail = QString()}) << false << "Ann_1234abcd-ef01-4a";
        // copyWith cannot take a value away, so the field is reset directly on a copy.
        AppSettings noSchema = s;
        noSchema.companySchema.reset();
        QTest::newRow("no schema") << noSchema << false << "Ann_1234abcd-ef01-4a";
        // Being configured depends on the filled fields, not on the connected flag.
        QTest::newRow("disconnected but filled")
            << s.copyWith({.isConnected = false}) << true << "Ann_1234abcd-ef01-4a";
        // Without a user name the tag is the bare device id, with no leading underscore.
        QTest::newRow("empty user name") << s.copyWith({.userName = QString()}) << true << "1234abcd-ef01-4a";
        // The name goes into the tag untrimmed; spaces and hyphen stay, and one underscore joins
        // it to the id.
        QTest::newRow("name kept as typed")
            << s.copyWith({.userName = QStringLiteral(" A - B ")}) << true << " A - B _1234abcd-ef01-4a";
    }

    void derivedValues()
    {
        QFETCH(AppSettings, settings);
        QFETCH(bool, configured);
        QFETCH(QString, tag);
        QCOMPARE(settings.isConfigured(), configured);
        QCOMPARE(settings.deviceTag(), tag);
        QCOMPARE(SettingsState{settings}.deviceTag(), tag);
    }

    void deviceTagSuffix_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("name and id") << "Ann_abc"
                                     << "abc";
        // The cut is at the last underscore, because a user name may hold some itself: Ann_B_abc
        // gives abc, not B_abc.
        QTest::newRow("name with underscore") << "Ann_B_abc"
                                              << "abc";
        // A tag made without a user name has no underscore and is returned whole.
        QTest::newRow("id alone") << "abc"
                                  << "abc";
        QTest::newRow("empty") << ""
                               << "";
    }

    void deviceTagSuffix()
    {
        QFETCH(QString, tag);
        QFETCH(QString, suffix);
        // The leading colons pick the free function; without them the name would mean this test
        // slot, which takes no arguments.
        QCOMPARE(::deviceTagSuffix(tag), suffix);
    }

    void accessRules_data()
    {
        QTest::addColumn<SettingsState>("state");
        QTest::addColumn<bool>("full");
        QTest::addColumn<bool>("canSeeP1");
        QTest::addColumn<bool>("canSeeP9");
        const AppSettings limited = connected();
        // With no settings there is nothing to restrict by, so access is full.
        QTest::newRow("no settings") << SettingsState{} << true << true << true;
        QTest::newRow("limited") << SettingsState{limited} << false << true << false;
        // The admin flag outweighs the limited access type: p9 becomes visible although the list
        // still holds only p1 and p2.
        QTest::newRow("limited admin")
            << SettingsState{limited.copyWith({.isCompanyAdmin = true})} << true << true << true;
        QTest::newRow("full") << SettingsState{limited.copyWith({.accessType = AccessType::full})} << true
                              << true << true;
        // An empty list under limited access means no project at all, not no restriction. The set
        // is passed as a present but empty value, so copyWith does replace the old one.
        QTest::newRow("limited without ids")
            << SettingsState{limited.copyWith({.allowedProjectIds = QSet<QString>()})} << false << false
            << false;
    }

    void accessRules()
    {
        QFETCH(SettingsState, state);
        QFETCH(bool, full);
        QFETCH(bool, canSeeP1);
        QFETCH(bool, canSeeP9);
        QCOMPARE(state.hasFullAccess(), full);
        QCOMPARE(state.canAccessProject(QStringLiteral("p1")), canSeeP1);
        QCOMPARE(state.canAccessProject(QStringLiteral("p9")), canSeeP9);
    }

    void stateWithoutSettings()
    {
        // The second value is the loading flag. Setting the settings must leave it on, and turning
        // it off must leave the settings alone.
        const SettingsState state{std::nullopt, true};
        QCOMPARE(state.deviceTag(), std::nullopt);
        QVERIFY(state.allowedProjectIds().isEmpty());
        const SettingsState loaded = state.copyWith({.settings = connected()});
        QVERIFY(loaded.isLoading);
        QVERIFY(!loaded.copyWith({.isLoading = false}).isLoading);
        QCOMPARE(loaded.copyWith({.isLoading = false}).settings, UserSettings(connected()));
    }

    void demoCompany()
    {
        const AppSettings s = connected().copyWith({.companyId = QStringLiteral("demo-42")});
        // Without a prefix no company is a demo company, whatever its id looks like.
        setDemoCompanyPrefix(std::nullopt);
        QVERIFY(!s.isDemoCompany());
        setDemoCompanyPrefix(QStringLiteral("demo-"));
        QVERIFY(s.isDemoCompany());
        QVERIFY(!connected().isDemoCompany());
        QVERIFY(!isDemoCompany(std::nullopt));
        // Every string starts with an empty one, so an empty prefix has to be treated as none;
        // otherwise each company would count as a demo.
        setDemoCompanyPrefix(QString());
        QVERIFY(!s.isDemoCompany());
    }

    // Every cloud call of a company goes through its scope: the demo company has none.
    void theDemoCompanyHasNoCloudScope()
    {
        setDemoCompanyPrefix(QStringLiteral("demo-"));
        // The guard clears the process-wide prefix even when a failing check returns early, so
        // later tests do not inherit it.
        auto reset = qScopeGuard([] { setDemoCompanyPrefix(std::nullopt); });
        const AppSettings demo = connected().copyWith({.companyId = QStringLiteral("demo-42")});
        // The demo settings are complete, which shows that the missing scope below comes from the
        // demo id and not from an empty field.
        QVERIFY(demo.isConfigured());
        QTemporaryDir dir;
        SettingsStore store(std::make_unique<QSettings>(dir.filePath("prefs.ini"), QSettings::IniFormat));
        CurrentCompany company;
        company.follow(store);
        store.save(demo);
        QCOMPARE(company.scope(), std::nullopt);
        // The same holder gets its scope back as soon as an ordinary company is saved.
        store.save(connected());
        QVERIFY(company.scope());
    }
};

QTEST_GUILESS_MAIN(TestAppSettings)
#include "tst_appsettings.moc"
