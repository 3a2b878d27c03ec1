/*
 * Checks the store that keeps the settings text and the device id in preferences, and the company
 * holder that follows it. Saving writes the preferences, refreshes the store's cache and signals
 * listeners; the holder answers from what was saved and signals only when the company itself
 * differs. Each test works on an INI file in its own temporary directory. Restarts are played by
 * building a second store on the same file.
 */
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "core/settings/ConnectionSaves.h"
#include "core/settings/CurrentCompany.h"
#include "core/settings/SettingsStore.h"
#include "model/RowError.h"

// The preferences-backed store of the settings and the device id.
class TestSettingsStore : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;

    QString file() const { return m_dir->filePath(QStringLiteral("prefs.ini")); }
    // Each call opens a new QSettings on the same file. Within one process Qt shows the changes of
    // one such object to the others at once, so a test can look behind the store's back or alter
    // what it will read.
    std::unique_ptr<QSettings> prefs() const
    {
        return std::make_unique<QSettings>(file(), QSettings::IniFormat);
    }

private Q_SLOTS:
    // A new directory for each test also removes the previous one, so no device id or settings
    // text carries over.
    void init() { m_dir = std::make_unique<QTemporaryDir>(); }

    void firstRunGivesDefaultsAndStoresTheDeviceId()
    {
        SettingsStore store(prefs());
        const AppSettings s = store.load();
        QVERIFY(!s.isConnected);
        QCOMPARE(s.accessType, AccessType::full);
        // Loading already writes the device id, since it must stay the same from the first run on,
        // while the settings text is not written until somebody saves.
        QCOMPARE(s.deviceId, prefs()->value(QStringLiteral("device_id")).toString());
        QVERIFY(!prefs()->contains(QStringLiteral("app_settings")));
    }

    void deviceIdIsStableAcrossCallsAndRestarts()
    {
        QString first;
        {
            // The scope ends the first store, so the id found afterwards must come from the
            // preferences and not from its memory.
            SettingsStore store(prefs());
            first = store.deviceId();
            QCOMPARE(store.deviceId(), first);
        }
        // 8 hex digits, hyphen, 4 hex digits, hyphen, the version digit and one more.
        QVERIFY2(
            QRegularExpression(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]$")).match(first).hasMatch(),
            qPrintable(first));
        SettingsStore restarted(prefs());
        QCOMPARE(restarted.deviceId(), first);
        QCOMPARE(restarted.load().deviceId, first);
    }

    void storedDeviceIdWinsOverTheSettingsText()
    {
        {
            auto p = prefs();
            // The two places disagree on purpose: the id under its own key wins over the one in
            // the settings text, while the other fields still come from that text.
            p->setValue(QStringLiteral("device_id"), QStringLiteral("aaaaaaaa-bbbb-4c"));
            p->setValue(QStringLiteral("app_settings"),
                QStringLiteral(R"({"deviceId":"other","companyCode":"ACME","isConnected":true})"));
        }
        SettingsStore store(prefs());
        const AppSettings s = store.load();
        QCOMPARE(s.deviceId, QStringLiteral("aaaaaaaa-bbbb-4c"));
        QCOMPARE(s.companyCode, QStringLiteral("ACME"));
        QVERIFY(s.isConnected);
    }

    void saveWritesCachesAndTellsEveryListenerOnce()
    {
        SettingsStore store(prefs());
        QList<UserSettings> heard;
        QList<UserSettings> heardToo;
        // Two separate listeners, each with its own list, show that one save reaches both and
        // reaches neither of them twice.
        QObject::connect(
            &store, &SettingsStore::settingsChanged, &store, [&](const UserSettings& s) { heard << s; });
        QObject::connect(
            &store, &SettingsStore::settingsChanged, &store, [&](const UserSettings& s) { heardToo << s; });
        // This load also fills the cache, so the later check shows that saving replaces the cached
        // value.
        const AppSettings saved = store.load().copyWith(
            {.companyCode = QStringLiteral("ACME"), .userName = QStringLiteral("Ann")});
        store.save(saved);
        // The user's side is told; the company is the company holder's to say.
        QCOMPARE(heard, QList<UserSettings>{saved});
        QCOMPARE(heardToo, QList<UserSettings>{saved});

        // The cache answers without reading the preferences again.
        prefs()->setValue(QStringLiteral("app_settings"), QStringLiteral("not json"));
        QCOMPARE(store.load(), saved);

        // A new store reads what was written.
        SettingsStore restarted(prefs());
        // The broken text is still in the file, so a store without a cache has to fail on it.
        QVERIFY_THROWS_EXCEPTION(RowError, restarted.load());
        prefs()->setValue(QStringLiteral("app_settings"), QString::fromUtf8(saved.toJsonText()));
        // The same store succeeds once the text is repaired, so its failed read left nothing
        // behind.
        QCOMPARE(restarted.load(), saved);
    }

    void saveWithoutListener()
    {
        SettingsStore store(prefs());
        const AppSettings saved = store.load().copyWith({.userName = QStringLiteral("Ann")});
        store.save(saved);
        QCOMPARE(store.load(), saved);
    }

    void unreadableSettingsAreNotCached()
    {
        // This is valid JSON but a list, so the read fails on the shape and not on the syntax.
        prefs()->setValue(QStringLiteral("app_settings"), QStringLiteral("[1, 2]"));
        SettingsStore store(prefs());
        QVERIFY_THROWS_EXCEPTION(RowError, store.load());
        prefs()->remove(QStringLiteral("app_settings"));
        // With the text gone the same store gives defaults again; a remembered failure would make
        // it throw here.
        QVERIFY(!store.load().isConnected);
    }

    // Readers rebuild on changed: it comes once for another company and never for a save that leaves
    // the company as it was.
    void companyHolderFollowsTheSavedCompany()
    {
        SettingsStore store(prefs());
        CurrentCompany company;
        company.follow(store);
        // The spy is attached after follow, so only signals caused by the saves below are counted.
        QSignalSpy changes(&company, &CurrentCompany::changed);
        // Five fields change in one save, yet the holder signals once, not once per field.
        store.save(store.load().copyWith({.companyCode = QStringLiteral("ACME"),
            .companyId = QStringLiteral("c-1"),
            .companySchema = QStringLiteral("acme"),
            .companyName = QStringLiteral("Acme Lighting"),
            .userEmail = QStringLiteral("ann@acme.test")}));
        QCOMPARE(changes.size(), 1);
        QCOMPARE(company.code(), QStringLiteral("ACME"));
        QCOMPARE(company.name(), QStringLiteral("Acme Lighting"));
        // The table prefix is the schema with an underscore added: acme gives acme_.
        QCOMPARE(company.cloudTablePrefix(), QStringLiteral("acme_"));
        // The user name is not part of the company, so the count stays at 1 although the store has
        // saved.
        saveUserName(store, QStringLiteral("Ann"));
        QCOMPARE(changes.size(), 1);

        // Disconnecting does count as another company: the count goes to 2 and scope and code
        // become empty.
        saveDisconnected(store, QStringLiteral("Ann"));
        QCOMPARE(changes.size(), 2);
        QCOMPARE(company.scope(), std::nullopt);
        QCOMPARE(company.code(), std::nullopt);
        QVERIFY(!company.isConfigured());
    }

    void cloudScopeOfConfiguredSettingsOnly()
    {
        SettingsStore store(prefs());
        CurrentCompany company;
        company.follow(store);
        QCOMPARE(company.scope(), std::nullopt);
        // Code, id and schema alone are not enough. The scope appears only when the next save adds
        // the e-mail, and that save keeps the three earlier fields because copyWith starts from
        // the loaded value.
        store.save(store.load().copyWith({.companyCode = QStringLiteral("ACME"),
            .companyId = QStringLiteral("c-1"),
            .companySchema = QStringLiteral("acme")}));
        QCOMPARE(company.scope(), std::nullopt); // no e-mail yet
        store.save(store.load().copyWith({.userEmail = QStringLiteral("ann@acme.test")}));
        // The extra parentheses keep the commas inside the braces from being read as further macro
        // arguments.
        QCOMPARE(company.scope(), (CloudScope{QStringLiteral("c-1"), QStringLiteral("acme")}));
        QCOMPARE(company.scope()->tableName(CloudTable::poleFloods), QStringLiteral("acme_pole_floods"));
    }
};

QTEST_GUILESS_MAIN(TestSettingsStore)
#include "tst_settingsstore.moc"
