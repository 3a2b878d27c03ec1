/*
 * Checks how stored settings are brought into line with the session kept by the sign-in service,
 * and which screen orientations a view size allows. The settings tests follow one path: save a
 * deliberately outdated record, run the restore against a fake service, then read the result
 * through a second store on the same file. That second store shows what was written rather than
 * what the first one holds in memory. Both stores share the temporary folder that init() replaces
 * for each test and data row.
 */
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

#include "app/StartUp.h"
#include "core/services/AuthService.h"
#include "core/settings/SettingsStore.h"

namespace {

// Sign-in service whose stored session is set by the test: a session, none, or a failing read. The
// other overrides do nothing and exist to make the class concrete.
class StoredSession : public AuthService
{
public:
    std::optional<UserSession> session;
    bool fail = false;
    QCoro::Task<std::optional<UserSession>> readStoredSession() override
    {
        // The co_return below makes this a coroutine, so the exception is kept in the task and
        // reaches the caller when it awaits the task, not at the call itself.
        if (fail) {
            throw std::runtime_error("keychain locked");
        }
        co_return session;
    }
    QCoro::Task<std::optional<AuthResult>> silentRefresh() override { co_return std::nullopt; }
    QCoro::Task<AuthResult> login(QString, QString, QString) override { co_return AuthResult{}; }
    QCoro::Task<void> signOut() override { co_return; }
    QCoro::Task<void> rememberEmail(QString) override { co_return; }
    bool isBusy() const override { return false; }
};

// Fixes every field except the three that the restore tests vary. The fixed values differ from
// those in earlier(), so a field left over from the old settings shows up in a comparison.
UserSession session(const QString& companyId, const QString& email, const QString& fullName)
{
    UserSession s;
    s.userId = QStringLiteral("u-9");
    s.email = email;
    s.fullName = fullName;
    s.isCompanyAdmin = true;
    s.companyId = companyId;
    s.companyName = QStringLiteral("Acme Lighting");
    s.companyCode = QStringLiteral("ACME");
    s.databaseSchema = QStringLiteral("acme");
    return s;
}

} // namespace

class TestStartUp : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;

    // Each call opens another store on the same prefs.ini. QSettings objects on one file within a
    // process see each other's changes at once, so no explicit sync is needed between saving and
    // reading back.
    std::unique_ptr<SettingsStore> store() const
    {
        return std::make_unique<SettingsStore>(
            std::make_unique<QSettings>(m_dir->filePath(QStringLiteral("prefs.ini")), QSettings::IniFormat));
    }

    // Settings of another sign-in: limited access, a last sync, an invalid company.
    static AppSettings earlier(
        const QString& deviceId, bool connected, const QString& companyId, const QString& email)
    {
        AppSettings s;
        s.companyCode = QStringLiteral("OLD");
        s.companyId = companyId;
        s.companySchema = QStringLiteral("old");
        s.userName = QStringLiteral("Old Name");
        s.userEmail = email;
        s.deviceId = deviceId;
        s.isConnected = connected;
        s.lastSyncAt = QDateTime::currentDateTimeUtc();
        s.accessType = AccessType::limited;
        s.allowedProjectIds = {QStringLiteral("p-1")};
        s.companyInvalid = true;
        return s;
    }

    // Spins the event loop for up to a second until the restore has finished. The QVERIFY leaves
    // just this helper when it fails; the calling test records the failure but carries on.
    static void run(AuthService& auth, SettingsStore& s)
    {
        bool done = false;
        QCoro::connect(restoreSettingsFromSession(auth, s), qApp, [&done] { done = true; });
        QVERIFY(QTest::qWaitFor([&done] { return done; }, 1000));
    }

private Q_SLOTS:
    void init() { m_dir = std::make_unique<QTemporaryDir>(); }

    void withoutASessionTheSettingsStayAsStored()
    {
        auto s = store();
        const AppSettings before
            = earlier(s->deviceId(), true, QStringLiteral("c-old"), QStringLiteral("a@x.test"));
        s->save(before);
        // Connected after the save above, so the counter sees just the saves made by the restore.
        int saves = 0;
        QObject::connect(s.get(), &SettingsStore::settingsChanged, s.get(), [&saves] { ++saves; });
        StoredSession auth;
        run(auth, *s);
        QCOMPARE(saves, 0);
        QVERIFY(store()->load() == before);
    }

    void settingsOfTheSameSignInAreLeftAlone()
    {
        auto s = store();
        // Connection flag, company id and e-mail all match the session below. The user name and
        // the invalid-company mark do not, which shows that such differences alone trigger no
        // rebuild.
        s->save(earlier(s->deviceId(), true, QStringLiteral("c-1"), QStringLiteral("dana@acme.test")));
        int saves = 0;
        QObject::connect(s.get(), &SettingsStore::settingsChanged, s.get(), [&saves] { ++saves; });
        StoredSession auth;
        auth.session
            = session(QStringLiteral("c-1"), QStringLiteral("dana@acme.test"), QStringLiteral("Dana"));
        run(auth, *s);
        QCOMPARE(saves, 0);
    }

    // Each row breaks exactly one of the three conditions for the same sign-in: the company id,
    // the e-mail or the connection flag. Any one of them must be enough for a rebuild.
    void settingsOfAnotherSignInAreRebuiltFromTheSession_data()
    {
        QTest::addColumn<bool>("connected");
        QTest::addColumn<QString>("companyId");
        QTest::addColumn<QString>("email");
        QTest::newRow("another company") << true << "c-2"
                                         << "dana@acme.test";
        QTest::newRow("another e-mail") << true << "c-1"
                                        << "old@acme.test";
        QTest::newRow("not connected") << false << "c-1"
                                       << "dana@acme.test";
    }
    void settingsOfAnotherSignInAreRebuiltFromTheSession()
    {
        QFETCH(bool, connected);
        QFETCH(QString, companyId);
        QFETCH(QString, email);
        auto s = store();
        // The device id belongs to the installation rather than to the sign-in, so it has to
        // survive the rebuild that replaces the fields around it.
        const QString device = s->deviceId();
        s->save(earlier(device, connected, companyId, email));
        StoredSession auth;
        auth.session
            = session(QStringLiteral("c-1"), QStringLiteral("dana@acme.test"), QStringLiteral("Dana Smith"));
        run(auth, *s);

        const AppSettings after = store()->load();
        QCOMPARE(after.companyCode, std::optional<QString>(QStringLiteral("ACME")));
        QCOMPARE(after.companyId, std::optional<QString>(QStringLiteral("c-1")));
        QCOMPARE(after.companySchema, std::optional<QString>(QStringLiteral("acme")));
        QCOMPARE(after.companyName, std::optional<QString>(QStringLiteral("Acme Lighting")));
        QCOMPARE(after.userName, std::optional<QString>(QStringLiteral("Dana Smith")));
        QCOMPARE(after.userEmail, std::optional<QString>(QStringLiteral("dana@acme.test")));
        QCOMPARE(after.deviceId, device);
        QVERIFY(after.isConnected);
        // From here on the checks cover what the old sign-in must not pass on: its last sync,
        // limited access, project list and invalid-company mark.
        QCOMPARE(after.lastSyncAt, std::nullopt);
        QCOMPARE(after.companyUserId, std::optional<QString>(QStringLiteral("u-9")));
        QVERIFY(after.isCompanyAdmin);
        QCOMPARE(after.accessType, AccessType::full);
        QVERIFY(after.allowedProjectIds.isEmpty());
        QVERIFY(!after.companyInvalid);
    }

    void aSessionWithoutAFullNameKeepsTheUserName_data()
    {
        QTest::addColumn<bool>("hadName");
        QTest::newRow("name stored") << true;
        QTest::newRow("nothing stored") << false;
    }
    // The stored settings are marked as not connected, which forces a rebuild. With no full name
    // in the session the old name stays, and where none was stored the result is an absent value,
    // not an empty text.
    void aSessionWithoutAFullNameKeepsTheUserName()
    {
        QFETCH(bool, hadName);
        auto s = store();
        AppSettings before
            = earlier(s->deviceId(), false, QStringLiteral("c-1"), QStringLiteral("dana@acme.test"));
        if (!hadName) {
            before.userName = std::nullopt;
        }
        s->save(before);
        StoredSession auth;
        auth.session = session(QStringLiteral("c-1"), QStringLiteral("dana@acme.test"), QString());
        run(auth, *s);
        QCOMPARE(store()->load().userName,
            hadName ? std::optional<QString>(QStringLiteral("Old Name")) : std::nullopt);
    }

    void failuresLeaveTheSettingsAsTheyWere()
    {
        auto s = store();
        // Not connected and with another e-mail, so these settings would be rebuilt if the session
        // could be read. Their staying equal is therefore due to the failure.
        const AppSettings before
            = earlier(s->deviceId(), false, QStringLiteral("c-1"), QStringLiteral("a@x.test"));
        s->save(before);
        StoredSession auth;
        auth.fail = true;
        run(auth, *s);
        QVERIFY(store()->load() == before);

        // Unreadable stored settings: the repair gives up without touching them.
        {
            // The inner scope matters: destroying this object writes the broken value out before
            // the next store opens the file.
            QSettings raw(m_dir->filePath(QStringLiteral("prefs.ini")), QSettings::IniFormat);
            raw.setValue(QStringLiteral("app_settings"), QStringLiteral("not json"));
        }
        auto broken = store();
        StoredSession ok;
        ok.session = session(QStringLiteral("c-1"), QStringLiteral("dana@acme.test"), QStringLiteral("Dana"));
        run(ok, *broken);
        QSettings raw(m_dir->filePath(QStringLiteral("prefs.ini")), QSettings::IniFormat);
        QCOMPARE(raw.value(QStringLiteral("app_settings")).toString(), QStringLiteral("not json"));
    }

    // The rows fit one rule: the shorter side divided by the pixel ratio must reach 600 for all
    // four orientations. 800 / 1.0 passes, 800 / 2.0 = 400 does not, and 1199 / 2.0 = 599.5 just
    // misses. A width that is not a number falls back to the two portrait ones.
    void orientationRule_data()
    {
        QTest::addColumn<qreal>("width");
        QTest::addColumn<qreal>("height");
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<int>("allowed");
        QTest::newRow("1280x800 at 1.0") << 1280.0 << 800.0 << 1.0 << 4;
        QTest::newRow("1280x800 at 2.0") << 1280.0 << 800.0 << 2.0 << 2;
        QTest::newRow("exactly 600") << 600.0 << 900.0 << 1.0 << 4;
        QTest::newRow("just under 600") << 1200.0 << 1199.0 << 2.0 << 2;
        QTest::newRow("tall phone") << 1080.0 << 2400.0 << 3.0 << 2;
        QTest::newRow("not a number") << std::nan("") << 800.0 << 1.0 << 2;
    }
    void orientationRule()
    {
        QFETCH(qreal, width);
        QFETCH(qreal, height);
        QFETCH(qreal, ratio);
        QFETCH(int, allowed);
        const QList<DeviceOrientation> orientations = orientationsForView(width, height, ratio);
        QCOMPARE(orientations.size(), allowed);
        // The portrait pair comes first in both outcomes, so this check needs no case distinction.
        QCOMPARE(orientations.mid(0, 2),
            QList<DeviceOrientation>({DeviceOrientation::portraitUp, DeviceOrientation::portraitDown}));
    }
};

QTEST_GUILESS_MAIN(TestStartUp)
#include "tst_startup.moc"
