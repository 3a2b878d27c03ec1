#include <QCoroTask>
#include <QStandardPaths>
#include <QtTest>

#include "cloud/backend/AuthClient.h"
#include "cloud/backend/BackendClient.h"
#include "cloud/backend/RealtimeChannel.h"
#include "cloud/templates/RealtimeTemplateLibraryChannel.h"
#include "model/TemplateData.h"
#include "support/BackendTestClient.h"
#include "support/model/ModelSamples.h"
#include "support/templates/TemplateLibraryFixture.h"

// The library's templates channel over the real client and the stand-in's realtime service: what a
// teammate shares appears in an open library without a reload.
class TestTemplateLibraryChannel : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TemplateLibraryFixture> f;

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init()
    {
        f = std::make_unique<TemplateLibraryFixture>();
        QVERIFY(f->started());
    }

    void cleanup()
    {
        // The fixture holds a client (f->client), so it is destroyed before the static client
        // state is reset.
        f.reset();
        BackendClient::resetForTests();
    }

    void aTeammatesNewGlobalTemplateAppears()
    {
        QVERIFY(f->signIn(TemplateLibraryFixture::User::ben));
        std::shared_ptr<SupabaseClient> client = f->client;
        auto channel = std::make_shared<RealtimeTemplateLibraryChannel>([client] { return client; });
        auto controller = f->makeController({}, channel);
        QCoro::waitFor(controller->loadLibrary());
        QVERIFY(channel->channel());
        QCOMPARE(channel->channel()->name(), QStringLiteral("acme_templates_realtime"));
        // Ann may upload only after the join: a change made earlier might not be delivered, and
        // the size checks below would then run into their timeout.
        QTRY_COMPARE_WITH_TIMEOUT(channel->channel()->state(), RealtimeChannel::State::Joined, 10000);
        // Empty at this point, so the pole template counted later cannot have come from the first
        // load.
        QVERIFY(controller->state().cloudPoleTemplates.isEmpty());

        // Ann shares two templates from her own device.
        auto annClient = makeStandInClient(f->standIn);
        QVERIFY(
            QCoro::waitFor(annClient->auth().signInWithPassword(f->ann.email, QStringLiteral("pw"))).ok());
        // Ann's uploads pass through a client with its own sign-in, so the controller under test
        // can learn of them only from the backend.
        SupabaseAuditCloudClient annCloud({}, [annClient] { return annClient; });
        TemplateRepository annTemplates(f->database, &annCloud, f->company);
        const CloudScope scope{f->companyId, QStringLiteral("acme")};
        QVERIFY(QCoro::waitFor(annTemplates.uploadPoleTemplate(scope, f->ann.companyUserId,
                                   QStringLiteral("Ann"), QStringLiteral("Ann_dev2"), QStringLiteral("g1"),
                                   QStringLiteral("Ann's pole"), templateDataOf(samples::minimalPole())))
                    .ok());
        QVERIFY(
            QCoro::waitFor(annTemplates.uploadFixtureTemplate(scope, f->ann.companyUserId,
                               QStringLiteral("Ann"), QStringLiteral("Ann_dev2"), QStringLiteral("g2"),
                               QStringLiteral("Ann's troffer"), templateDataOf(samples::minimalFixture())))
                .ok());

        QTRY_COMPARE_WITH_TIMEOUT(controller->state().cloudPoleTemplates.size(), 1, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(controller->state().cloudFixtureTemplates.size(), 1, 10000);
        QCOMPARE(controller->state().cloudPoleTemplates.first().value(QStringLiteral("name")).toString(),
            QStringLiteral("Ann's pole"));

        // Leaving closes the channel: later changes reach nobody.
        QCoro::waitFor(channel->unsubscribe());
        QVERIFY(!channel->channel());
    }

    void noChannelWithoutClientOrSchema()
    {
        // The provider is callable but returns a null client, which subscribe() has to take
        // without creating a channel.
        RealtimeTemplateLibraryChannel unconfigured([] { return std::shared_ptr<SupabaseClient>(); });
        QCoro::waitFor(unconfigured.subscribe(QStringLiteral("acme")));
        QVERIFY(!unconfigured.channel());
        std::shared_ptr<SupabaseClient> client = f->client;
        RealtimeTemplateLibraryChannel noSchema([client] { return client; });
        // The reverse case: the client is there, and the null schema name alone keeps the channel
        // from being created.
        QCoro::waitFor(noSchema.subscribe(QString()));
        QVERIFY(!noSchema.channel());
    }
};

QTEST_GUILESS_MAIN(TestTemplateLibraryChannel)
#include "tst_templatelibrarychannel.moc"
