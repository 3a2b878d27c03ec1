/*
 * Runs SupabaseDeviceSessionService and CompanyDirectory through the shared BackendClient and
 * checks the outcome against the tables of a BackendStandIn. For each test, init starts a new
 * backend with one company and one admin user and signs that user in; cleanup tears it all down,
 * so no rows or session carry over. The calls are coroutines, so QCoro::waitFor blocks until one
 * has finished before its effect is compared. The device tests read the table itself, while the
 * look-up tests compare returned values.
 */
#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

#include "cloud/auth/SupabaseDeviceSessionService.h"
#include "cloud/backend/AuthClient.h"
#include "cloud/backend/BackendClient.h"
#include "cloud/backend/SupabaseClient.h"
#include "cloud/sync/SupabaseAuditCloudClient.h"
#include "core/repositories/CompanyDirectory.h"
#include "support/BackendStandIn.h"

// Device sessions and the company look-ups over the real backend client, against the backend stand-in.
class TestDeviceSessions : public QObject
{
    Q_OBJECT

    std::unique_ptr<BackendStandIn> m_backend;
    QString m_companyId;
    // The signed-in user; the device calls key their rows on its companyUserId, not on the e-mail.
    BackendStandIn::User m_ann;

    // Reads the rows straight from the backend's table, bypassing the service under test, so a
    // registerDevice or remove that silently did nothing shows up here.
    QList<QJsonObject> sessions() const
    {
        QList<QJsonObject> rows;
        for (const QJsonValue& row : m_backend->rows("device_sessions"))
            rows << row.toObject();
        return rows;
    }

private Q_SLOTS:
    // The order counts: the server has to run before the client signs in, and the user has to
    // exist by then. A QVERIFY that fails here makes QtTest skip the test function, so the tests
    // can rely on a live session.
    void init()
    {
        m_backend = std::make_unique<BackendStandIn>();
        QVERIFY(m_backend->start());
        m_companyId = m_backend->addCompany("acme", "ACME", "Acme Lighting");
        m_ann = m_backend->addUser("ann@acme.test", "pw", m_companyId, true);
        QVERIFY(initBackendOnce(BackendConfig{m_backend->url().toString(), m_backend->anonKey()}).ok());
        QVERIFY(
            QCoro::waitFor(BackendClient::sharedClient()->auth().signInWithPassword("ann@acme.test", "pw"))
                .ok());
    }

    void cleanup()
    {
        // The client is process-wide, so it goes first, while the server it is connected to still
        // exists; the next init can then set up a client for a new address.
        BackendClient::resetForTests();
        m_backend.reset();
    }

    // Follows one user through two devices: a repeated registration updates the row, the count
    // leaves out the device that asks, and remove takes only the named device.
    void registerCountAndRemove()
    {
        SupabaseDeviceSessionService devices;
        const QString user = m_ann.companyUserId;
        QCoro::waitFor(devices.registerDevice(user, "dev-a", "Linux"));
        // value(0) gives an empty object when no row was written, so a failed registration ends in
        // a failed comparison below instead of an out-of-range access.
        const QString firstSeen = sessions().value(0).value("last_seen_at").toString();
        // The time stamps are compared as text with a strict "greater than", so the clock has to
        // move on between the two registrations.
        QTest::qWait(5);
        QCoro::waitFor(devices.registerDevice(user, "dev-a", "Linux"));
        QCOMPARE(sessions().size(), 1);
        QVERIFY(sessions().first().value("last_seen_at").toString() > firstSeen);
        QCOMPARE(sessions().first().value("device_platform").toString(), "Linux");
        QCOMPARE(QCoro::waitFor(devices.countOtherDevices(user, "dev-a")), 0);

        QCoro::waitFor(devices.registerDevice(user, "dev-b", "Windows"));
        // Two rows exist now, and each device sees one other: 2 - 1 = 1 from either side.
        QCOMPARE(QCoro::waitFor(devices.countOtherDevices(user, "dev-a")), 1);
        QCOMPARE(QCoro::waitFor(devices.countOtherDevices(user, "dev-b")), 1);

        QCoro::waitFor(devices.remove(user, "dev-a"));
        QCOMPARE(sessions().size(), 1);
        QCOMPARE(sessions().first().value("device_id").toString(), "dev-b");
    }

    // The service has no way to report an error here: a failed registration or removal just
    // returns, and a failed count reads as 0, the same as having no other devices.
    void failuresNeverReachTheCaller()
    {
        SupabaseDeviceSessionService devices;
        // Three failures for the three calls that follow, one request each. The path limits them
        // to this table, so other backend traffic would not use them up.
        m_backend->failNextRequests(3, 503, R"({"message":"down"})", "/rest/v1/device_sessions");
        QCoro::waitFor(devices.registerDevice(m_ann.companyUserId, "dev-a", "Linux"));
        QCOMPARE(QCoro::waitFor(devices.countOtherDevices(m_ann.companyUserId, "dev-a")), 0);
        QCoro::waitFor(devices.remove(m_ann.companyUserId, "dev-a"));

        // Second round with no shared client at all: the service object made earlier must cope
        // with the client vanishing under it.
        BackendClient::resetForTests();
        QCoro::waitFor(devices.registerDevice(m_ann.companyUserId, "dev-a", "Linux"));
        QCOMPARE(QCoro::waitFor(devices.countOtherDevices(m_ann.companyUserId, "dev-a")), 0);
        QCoro::waitFor(devices.remove(m_ann.companyUserId, "dev-a"));
        // Empty after both rounds, so neither registration left a row behind.
        QVERIFY(sessions().isEmpty());
    }

    // A company code or e-mail full of characters that mean something in a query string or a filter stays
    // one value: it finds nothing instead of another company, and a matching one is found.
    void lookupValuesStayOneValue_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("email");
        QTest::newRow("blanks") << "AC ME"
                                << "ann @acme.test";
        QTest::newRow("quotes") << "AC\"ME'"
                                << "ann'@acme.test";
        QTest::newRow("commas and parentheses") << "ACME,or(id.neq.x)"
                                                << "ann@acme.test,(x)";
        QTest::newRow("query characters") << "ACME&is_active=eq.false"
                                          << "ann@acme.test#x";
        QTest::newRow("unicode") << QStringLiteral("ÄCMÉ") << QStringLiteral("zoë@acme.test");
        // As long as a cloud row's text may be; a longer one makes the row unreadable.
        QTest::newRow("200 characters")
            << QString(200, u'A') << QString(200 - 10, u'a') + QStringLiteral("@acme.test");
    }

    void lookupValuesStayOneValue()
    {
        QFETCH(QString, code);
        QFETCH(QString, email);
        SupabaseAuditCloudClient cloud;
        CompanyDirectory directory(&cloud);
        // Logs a failed read before turning it into nullopt. The checks below can't tell "failed"
        // from "not found", so the warning is the only trace of the difference.
        const auto lookup = [&](const QString& companyCode) {
            const auto found = QCoro::waitFor(directory.findCompanyUser(companyCode, email));
            if (!found)
                qWarning() << found.error().toString();
            return found ? *found : std::nullopt;
        };
        // The first look-up shows that the odd code matches nothing yet. The second uses the real
        // code ACME with the odd e-mail, which must not fall back to the company's existing user.
        QVERIFY(!lookup(code));
        QVERIFY(!lookup("ACME"));

        // Stored in capitals while the look-up gets the code as typed, so the match depends on the
        // directory raising the case; the e-mail is likewise expected back in lower case.
        const QString odd = m_backend->addCompany("odd", code.toUpper(), "Odd Co");
        m_backend->addUser(email, "pw", odd);
        const auto found = lookup(code);
        QVERIFY(found);
        QCOMPARE(found->company.id, odd);
        QCOMPARE(found->user.email, email.toLower());
    }

    void companyActiveAndUserAccess()
    {
        SupabaseAuditCloudClient cloud;
        CompanyDirectory directory(&cloud);
        // Keeps three outcomes apart: true, false, and nullopt for a read that failed. A plain
        // bool would let a failure pass for an inactive company.
        const auto active = [&](const QString& companyId) {
            const Result<bool> read = QCoro::waitFor(directory.fetchCompanyActive(companyId));
            return read ? std::optional<bool>(*read) : std::nullopt;
        };
        QCOMPARE(active(m_companyId), std::optional<bool>(true));
        // An unknown company reads as a definite false, not as an error.
        QCOMPARE(active("no-such-company"), std::optional<bool>(false));
        // Changed in the table behind the client's back, so the next read must ask the backend
        // again and not repeat the earlier true.
        m_backend->tables().setValue("companies", m_companyId, "is_active", false);
        QCOMPARE(active(m_companyId), std::optional<bool>(false));

        const auto access = QCoro::waitFor(directory.fetchCompanyUserAccess(m_ann.companyUserId));
        QVERIFY(access);
        QCOMPARE(access->accessType, AccessType::full);
        QVERIFY(access->isCompanyAdmin);
        QVERIFY(!QCoro::waitFor(directory.fetchCompanyUserAccess("nobody")));

        // A read that fails is not an inactive company.
        m_backend->failNextRequests(1, 503, R"({"message":"down"})", "/rest/v1/companies");
        const Result<bool> failed = QCoro::waitFor(directory.fetchCompanyActive(m_companyId));
        QVERIFY(!failed);
        // The error carries the message from the response's JSON body, not a text made from status
        // 503.
        QCOMPARE(failed.error().message, QStringLiteral("down"));
    }
};

QTEST_GUILESS_MAIN(TestDeviceSessions)
#include "tst_devicesessions.moc"
