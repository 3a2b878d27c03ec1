#include <QCoroTask>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include "cloud/backend/RealtimeChange.h"
#include "cloud/backend/StorageClient.h"
#include "cloud/backend/SupabaseClient.h"
#include "cloud/photos/PhotoUrlCache.h"
#include "cloud/photos/PhotoUrlResolver.h"
#include "cloud/photos/PhotoUrls.h"
#include "core/database/DatabaseService.h"
#include "core/services/LiveSyncService.h"
#include "model/Area.h"
#include "model/CloudAudit.h"
#include "model/CloudRowLimits.h"
#include "model/PhotoOrigin.h"
#include "model/Pole.h"
#include "model/Project.h"
#include "screens/area/AreaDetailScreen.h"
#include "screens/area/RecordCard.h"
#include "support/BackendStandIn.h"
#include "support/LiveDevice.h"
#include "support/LiveTeam.h"
#include "support/screens/ScreenHarness.h"
#include "ui/overlays/LiveSyncNotices.h"
#include "ui/overlays/SnackBarHost.h"
#include "ui/photos/PhotoImageCache.h"
#include "ui/router/AppRoutes.h"
#include "ui/router/Navigator.h"
#include "ui/theme/AppFonts.h"
#include "ui/theme/AppTheme.h"
#include "ui/widgets/PlainLabel.h"

namespace {

// A listener on 127.0.0.1 that a device must never reach: it counts whoever connects.
class Canary : public QTcpServer
{
public:
    // No port is given, so the system picks a free one and url() has to ask for it. The result of
    // listen() is not looked at here; init() checks isListening() before a test uses the address.
    Canary()
    {
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal can stand for several waiting sockets, so the loop takes
            // them until none is left. A connection counts even if it never sends a byte.
            while (QTcpSocket* socket = nextPendingConnection()) {
                ++m_reached;
                socket->close();
                socket->deleteLater();
            }
        });
    }
    // Connections are counted from a signal, so the number moves only while the event loop runs.
    int reached() const { return m_reached; }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(serverPort()); }

private:
    int m_reached = 0;
};

// A JSON document holds an array or an object at its top, so a bare value is wrapped first: 9999
// is parsed as [9999] and its first element returned. In the same way null stays a JSON null,
// distinct from a missing value. Text that does not parse gives an empty array, and so an
// undefined value.
QJsonValue jsonValue(const QByteArray& json)
{
    return QJsonDocument::fromJson("[" + json + "]").array().at(0);
}

bool hasBidiControl(const QString& text)
{
    for (const QChar c : text)
        if ((c.unicode() >= 0x202A && c.unicode() <= 0x202E)
            || (c.unicode() >= 0x2066 && c.unicode() <= 0x2069))
            return true;
    return false;
}

// A pole keeps photos in one list and in three optional single fields. All four are gathered here,
// so that a foreign reference is checked whichever column brought it; empty optionals add nothing.
QStringList photosOf(const Pole& pole)
{
    QStringList photos = pole.photoUrls;
    for (const std::optional<QString>& one : {pole.polePhotoUrl, pole.lampPhotoUrl, pole.headFixturePhotoUrl})
        if (one)
            photos << *one;
    return photos;
}

} // namespace

// Rows and messages that a teammate, a newer version or a damaged backend writes into the company's
// tables, as Bob's device meets them: Ann's audit is open on it from the team list.
class TestOutsideRows : public QObject, LiveTeam
{
    Q_OBJECT

private:
    std::unique_ptr<Canary> m_canary;
    // Filled anew by init() for each test, once the lot it belongs to exists.
    Pole m_good;

    // The row comes from the model's own conversion, so it is well formed until a test overwrites
    // a column. Whatever Bob's device then does with it is due to that one column.
    QJsonObject poleRow(const QString& spaceName)
    {
        Pole pole;
        pole.areaId = m_lot.id;
        pole.spaceName = spaceName;
        return pole.toCloudRow(m_ann->deviceTag());
    }

    // The test tables cannot hold these addresses, since both servers are started anew for each
    // test. The backend address loses its trailing slash because the text after the placeholder
    // brings its own.
    QString placeholders(QString text) const
    {
        return text.replace(QStringLiteral("{canary}"), m_canary->url())
            .replace(QStringLiteral("{backend}"), m_standIn->url().toString(QUrl::StripTrailingSlash));
    }

    // A failing QVERIFY returns from this helper only. The failure is recorded, but the calling
    // test goes on with its next line.
    void bobOpensTheLot() { QVERIFY(bobEntersTheLot()); }

    // Until the stand-in has had no request for a while: every message of a burst has been answered.
    void settle()
    {
        // No size equals -1, so at least one wait takes place. With 10, 14 and 14 requests seen in
        // turn, the third look ends the loop. Each wait is 300 ms and there are at most 40, so
        // after about 12 seconds it returns even if requests still come.
        qsizetype before = -1;
        for (int i = 0; i < 40 && before != m_standIn->requests().size(); ++i) {
            before = m_standIn->requests().size();
            QTest::qWait(300);
        }
    }

    // The reads of one table since `from` whose query holds `marker` (one list of the table).
    int readsSince(qsizetype from, const QString& table, const QString& marker) const
    {
        int count = 0;
        for (qsizetype i = from; i < m_standIn->requests().size(); ++i) {
            const BackendStandIn::RecordedRequest& request = m_standIn->requests().at(i);
            // The path must match exactly, while the marker may stand anywhere in the query.
            // "id=eq." therefore also counts a filter on a column whose name ends in id, such as
            // "project_id=eq.".
            count += request.path == QStringLiteral("/rest/v1/") + table && request.query.contains(marker)
                ? 1
                : 0;
        }
        return count;
    }

    // What a photo tile of each reference would fetch, through the same resolver and image cache.
    void bobShowsThePhotosOf(const Pole& pole)
    {
        SupabaseClient& client = m_bob->client();
        PhotoUrlResolver::Options options;
        // Turns a path inside the photo bucket into its public address. An error of the storage
        // client is handed on as it is. The lambda holds the client by reference, which is enough
        // because the resolver ends with this function.
        options.publicUrl = [&client](const QString& path) -> BackendResult<QString> {
            BackendResult<QUrl> url = client.storage().publicUrl(QString::fromLatin1(kPhotoBucket), path);
            if (!url)
                return url.error();
            return url.value().toString(QUrl::FullyEncoded);
        };
        PhotoUrlResolver resolver(std::make_shared<PhotoUrlCache>(), nullptr, nullptr, nullptr, options);
        const PhotoOrigin origin = companyPhotoOrigin(client, QStringLiteral("acme"));
        // The image cache gets the origin check as a function of its own, so an address is judged
        // again at the moment of fetching, apart from the check on the stored reference below.
        PhotoImageCache images([origin](const QUrl& url) { return origin.allowsUrl(url); });
        for (const QString& reference : photosOf(pole)) {
            // A row with foreign photos may be stored, but the foreign references may not be. Of
            // "acme/p/a/pole/x/1.jpg|{canary}/2.jpg|beta/3.jpg", whatever is left in the pole has
            // to belong to acme.
            QVERIFY2(origin.allows(reference), qPrintable(reference));
            if (const std::optional<QString> url = resolver.resolve(reference))
                QCoro::waitFor(images.loadNetwork(*url, QSize(100, 100)));
        }
        // Whatever the row says, the cache asks again before it fetches.
        QCOMPARE(QCoro::waitFor(
                     images.loadNetwork(m_canary->url() + QStringLiteral("/direct.jpg"), QSize(10, 10))),
            std::nullopt);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Test mode moves the standard paths to separate test folders, away from the user's own
        // files. Fonts and theme are set up once, before the first widget is built.
        QStandardPaths::setTestModeEnabled(true);
        AppFonts::registerFonts();
        AppTheme::apply(buildAppTheme());
    }

    void init()
    {
        // The listener comes first because the rows need its port. The callback runs while the
        // team is being set up, when m_lot already has its id. The pole is replaced by a new one
        // each time, since one test object serves all the tests.
        m_canary = std::make_unique<Canary>();
        QVERIFY(m_canary->isListening());
        QVERIFY(startTeam([this](LiveDevice& ann) {
            m_good = Pole{};
            m_good.areaId = m_lot.id;
            m_good.spaceName = QStringLiteral("P-ok");
            ann.savePole(m_good);
        }));
        // Another company on the same backend, whose photos Bob's device must never reach.
        m_standIn->addCompany(QStringLiteral("beta"), QStringLiteral("BETA"));
    }

    void cleanup()
    {
        // The devices stop while the listener is still there, the reverse of the order in init().
        stopTeam();
        m_canary.reset();
    }

    void hostilePoleRows_data()
    {
        using namespace CloudRowLimits;
        // The value is kept as JSON text, so that null, a number and a string can share one
        // column. "readable" tells the two outcomes apart: true means that the pole is stored,
        // with the bad part made harmless, and false that the whole row is left out.
        QTest::addColumn<QString>("column");
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("readable");
        QTest::newRow("a photo on the canary") << "photo_urls" << QByteArray(R"("{canary}/p.jpg")") << true;
        QTest::newRow("a single photo on the canary")
            << "pole_photo_url"
            << QByteArray(R"("{canary}/storage/v1/object/public/audit-photos/acme/p.jpg")") << true;
        QTest::newRow("another company's path")
            << "photo_urls" << QByteArray(R"("beta/x/secret.jpg")") << true;
        QTest::newRow("another company at the backend")
            << "photo_urls"
            << QByteArray(R"("{backend}/storage/v1/object/public/audit-photos/beta/x/secret.jpg")") << true;
        QTest::newRow("climbing out") << "photo_urls" << QByteArray(R"("acme/../beta/x/secret.jpg")") << true;
        QTest::newRow("an encoded slash")
            << "lamp_photo_url" << QByteArray(R"("acme/..%2F..%2Fbeta/x.jpg")") << true;
        QTest::newRow("own photos among them")
            << "photo_urls" << QByteArray(R"("acme/p/a/pole/x/1.jpg|{canary}/2.jpg|beta/3.jpg")") << true;
        QTest::newRow("a material this version does not know") << "material" << QByteArray("9999") << false;
        QTest::newRow("a shape of -1") << "shape" << QByteArray("-1") << false;
        QTest::newRow("a date that is not one") << "created_at" << QByteArray(R"("yesterday")") << false;
        QTest::newRow("no name") << "space_name" << QByteArray("null") << false;
        // Out-of-range amounts do not cost the row. The test only asks that the stored quantity is
        // not negative and that the wattage is absent or at most 100000, unlike the shape of -1
        // above, which makes the row unreadable.
        QTest::newRow("a quantity of -1") << "quantity" << QByteArray("-1") << true;
        QTest::newRow("a wattage of 1e308") << "head_wattage" << QByteArray("1e308") << true;
        // One character over the limit, the smallest length that must be refused. The quotes are
        // part of the value, because the column holds JSON text.
        QTest::newRow("a name over the limit")
            << "space_name" << QByteArray('"' + QByteArray(maxTextChars + 1, 'n') + '"') << false;
        QTest::newRow("notes over the limit")
            << "notes" << QByteArray('"' + QByteArray(maxLongTextChars + 1, 'n') + '"') << false;
        QByteArray many;
        // The loop includes maxPhotos itself and so makes one entry more than allowed: a limit of
        // 2 would give 0.jpg, 1.jpg and 2.jpg, joined by the separator of the photo list.
        for (int i = 0; i <= maxPhotos; ++i)
            many += (i ? "|" : "") + QByteArray("acme/p/") + QByteArray::number(i) + ".jpg";
        QTest::newRow("one photo too many") << "photo_urls" << QByteArray('"' + many + '"') << false;
        // The "acme/" in front comes on top of the full limit, so the path is five characters too
        // long.
        QTest::newRow("a photo path over the limit")
            << "photo_urls" << QByteArray("\"acme/" + QByteArray(maxPhotoReferenceChars, 'p') + '"') << false;
        // The raw string leaves the escape as typed, and the JSON parser turns it into the control
        // character. The row is readable: the name may be stored as it is, but must not be drawn
        // so.
        QTest::newRow("a name that reads backwards")
            << "space_name" << QByteArray(R"("P-7 \u202Eevil")") << true;
    }
    void hostilePoleRows()
    {
        QFETCH(QString, column);
        QFETCH(QByteArray, json);
        QFETCH(bool, readable);
        QJsonObject row = poleRow(QStringLiteral("P-hostile"));
        const QString hostileId = row.value(QStringLiteral("id")).toString();
        const QJsonValue value = jsonValue(json);
        // Only strings can hold placeholders; numbers and null go in unchanged.
        row[column] = value.isString() ? QJsonValue(placeholders(value.toString())) : value;
        // The row is in the table before Bob opens the lot, and no change message is sent, so he
        // meets it in his ordinary reading of the list.
        m_standIn->tables().insertRow(QStringLiteral("acme_poles"), row);

        auto live = m_bob->live();
        // Both spies are attached before the lot is opened; a signal sent during the opening would
        // otherwise be missed.
        QSignalSpy poles(&live->areaDetailSync(), &AreaDetailLiveSync::polesStream);
        QSignalSpy unreadable(live.get(), &LiveSyncService::rowsUnreadable);
        const qsizetype requestsBefore = m_standIn->requests().size();
        bobOpensTheLot();
        QTRY_VERIFY(!poles.isEmpty());

        // The other rows of the list still show; the hostile one shows only when it could be read.
        QStringList shown;
        for (const Pole& pole : poles.last().at(0).value<QList<Pole>>())
            shown << pole.id;
        QVERIFY(shown.contains(m_good.id));
        QCOMPARE(shown.contains(hostileId), readable);
        const std::optional<Pole> stored = m_bob->database().poleById(hostileId);
        QCOMPARE(stored.has_value(), readable);
        // The screens are told that some records could not be read, once for the same rows.
        QCOMPARE(unreadable.size(), readable ? 0 : 1);

        if (stored) {
            QVERIFY(stored->spaceName.size() <= CloudRowLimits::maxTextChars);
            QVERIFY(stored->notes.value_or(QString()).size() <= CloudRowLimits::maxLongTextChars);
            QVERIFY(stored->photoUrls.size() <= CloudRowLimits::maxPhotos);
            QVERIFY(stored->quantity >= 0);
            QVERIFY(!stored->headWattage || *stored->headWattage <= 100000);
            // The limits above concern what is stored, this one what is shown: the label has to
            // leave out control characters that the stored name may still contain.
            PlainLabel drawn(stored->spaceName);
            QVERIFY(!hasBidiControl(drawn.shownText()));
            bobShowsThePhotosOf(*stored);
        }
        // Checked after the photos have been asked for, so that the count covers those fetches as
        // well as the syncing.
        QCOMPARE(m_canary->reached(), 0);
        // No request since the index was taken may name the other company, in its path or in its
        // query. This catches fetches that go to the right server but to the wrong folder, which
        // the listener cannot see.
        for (qsizetype i = requestsBefore; i < m_standIn->requests().size(); ++i) {
            const BackendStandIn::RecordedRequest& request = m_standIn->requests().at(i);
            QVERIFY2(
                !(request.path + request.query).contains(QStringLiteral("beta")), qPrintable(request.path));
        }
    }

    // What Bob sees of it: his area screen in a window composed as the application's, the readable poles
    // listed and the notice over them.
    void anUnreadableRowIsToldOnScreen()
    {
        QJsonObject row = poleRow(QStringLiteral("P-hostile"));
        row[QStringLiteral("material")] = 9999;
        m_standIn->tables().insertRow(QStringLiteral("acme_poles"), row);

        QWidget window;
        window.resize(1000, 760);
        Navigator* navigator = ScreenHarness::showNavigator(window, &m_bob->providers(),
            {{AppRoutes::area, RouteTransition::Fade, &AreaDetailScreen::build}});
        // Connected before the project is entered, so that the first report of unreadable rows
        // already finds a listener.
        noticeUnreadableRecords(navigator, *m_bob->live());
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QCoro::waitFor(m_bob->live()->enterProject(m_audit.id));
        navigator->push(AppRoutes::areaLocation(m_audit.id, m_lot.id, true));
        auto* screen = qobject_cast<AreaDetailScreen*>(navigator->currentPage());
        QVERIFY(screen);
        screen->selectTab(AreaDetailScreen::Tab::poles);
        SnackBarHost* snackBars = SnackBarHost::of(&window);
        QTRY_VERIFY_WITH_TIMEOUT(snackBars->current() && snackBars->current()->isVisible(), 15000);
        QCOMPARE(snackBars->currentText(), QStringLiteral("Some records could not be read."));
        QTRY_VERIFY(screen->card(m_good.id) && screen->card(m_good.id)->isVisible());
        QCOMPARE(screen->card(m_good.id)->content().title, QStringLiteral("P-ok"));
        // Asked only after the good pole's card is visible. By then the list has been drawn, so
        // the missing card is not merely one that has yet to appear.
        QVERIFY(!screen->card(row.value(QStringLiteral("id")).toString()));
        QDir().mkpath(QStringLiteral(VORDA_TEST_OUTPUT_DIR));
        QVERIFY(window.grab().save(QStringLiteral(VORDA_TEST_OUTPUT_DIR "/area_unreadable_rows.png")));
    }

    void aRowThatTurnsUnreadableKeepsItsLocalCopy()
    {
        bobOpensTheLot();
        QTRY_VERIFY(m_bob->database().poleById(m_good.id).has_value());
        // A newer version gives the pole a material this one does not know, and says so.
        m_standIn->tables().setValue(
            QStringLiteral("acme_poles"), m_good.id, QStringLiteral("material"), 9999);
        // Ann adds a pole meanwhile: the rest of the list still comes through.
        const QJsonObject other = poleRow(QStringLiteral("P-other"));
        // The table and the message are two separate steps: the row has to be there for later
        // reads, and the message makes the device look.
        m_standIn->tables().insertRow(QStringLiteral("acme_poles"), other);
        m_standIn->publishChange({QStringLiteral("acme_poles"), QStringLiteral("INSERT"), other, {}, {}});
        QTRY_VERIFY(m_bob->database().poleById(other.value(QStringLiteral("id")).toString()).has_value());
        // A wrong deletion could come with a later read, so the copy is judged only when the reads
        // have died down.
        settle();
        // Still in the cloud: the device keeps its copy rather than taking it for a deletion.
        QVERIFY(m_bob->database().poleById(m_good.id).has_value());
    }

    void anUnreadableAuditLeavesTheTeamList_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("no name") << "name" << QByteArray("null");
        QTest::newRow("a status this version does not know") << "status" << QByteArray("9999");
        QTest::newRow("a date that is not one") << "updated_at" << QByteArray(R"("soon")");
    }
    void anUnreadableAuditLeavesTheTeamList()
    {
        QFETCH(QString, column);
        QFETCH(QByteArray, json);
        Project other;
        other.name = QStringLiteral("Broken");
        QJsonObject row = other.toCloudRow(m_ann->deviceTag(), QStringLiteral("Ann"), std::nullopt);
        row[column] = jsonValue(json);
        m_standIn->tables().insertRow(QStringLiteral("acme_projects"), row);
        auto live = m_bob->live();
        QSignalSpy team(live.get(), &LiveSyncService::teamAuditsStream);
        QCoro::waitFor(live->startTeamAudits());
        QTRY_VERIFY(!team.isEmpty());
        QStringList ids;
        for (const CloudAudit& audit : team.last().at(0).value<QList<CloudAudit>>())
            ids << audit.id;
        // The comparison is exact: the broken audit must be missing, and Ann's good one must still
        // be there, once.
        QCOMPARE(ids, QStringList{m_audit.id});
    }

    void aBurstOfMessagesMakesAHandfulOfReads()
    {
        auto live = m_bob->live();
        QCoro::waitFor(live->startTeamAudits());
        bobOpensTheLot();
        // The reads that opening causes must be over before the index is taken, or they would
        // count towards the burst.
        settle();
        const qsizetype before = m_standIn->requests().size();
        // The messages carry the rows as they stand in the tables, so nothing really changes. Two
        // messages per round make 2,000 in all.
        const QJsonObject audit = m_standIn->row(QStringLiteral("acme_projects"), m_audit.id).value();
        const QJsonObject pole = m_standIn->row(QStringLiteral("acme_poles"), m_good.id).value();
        for (int i = 0; i < 1000; ++i) {
            m_standIn->publishChange(
                {QStringLiteral("acme_projects"), QStringLiteral("UPDATE"), audit, {}, {}});
            m_standIn->publishChange({QStringLiteral("acme_poles"), QStringLiteral("UPDATE"), pole, {}, {}});
        }
        settle();
        // One read in flight and one waiting per list, whatever the rate: the audit, the team list and the
        // pole the messages name are each read a few times, not once a message. The open area's rows are
        // read again after a rest as long as the read before took, so a burst makes somewhat more of those,
        // still far fewer than its 1,000 messages. The open area's pole total comes from its list, so it is
        // not read at all.
        const struct
        {
            const char* table;
            const char* marker;
            int fewest;
            // A lower bound of 1 keeps the test from passing when messages are simply ignored; 0
            // marks lists that need no read. At the widest bound, 25 reads for 1,000 pole messages
            // is one read for every 40.
            int most;
        } lists[] = {{"acme_projects", "id=eq.", 1, 5}, {"acme_projects", "order=updated_at", 1, 5},
            {"acme_poles", "id=eq.", 1, 25}, {"acme_poles", "order=created_at", 0, 5},
            {"acme_poles", "select=quantity", 0, 5}};
        for (const auto& list : lists) {
            const int reads = readsSince(before, QLatin1String(list.table), QLatin1String(list.marker));
            QVERIFY2(reads >= list.fewest && reads <= list.most,
                qPrintable(QStringLiteral("%1 %2: %3 reads").arg(list.table, list.marker).arg(reads)));
        }
    }

    void aHostileIdStaysOneValueOfARealtimeFilter()
    {
        // The id holds the characters that would end a value or begin another part of an address.
        // Each must come out percent-encoded, / as %2F, ? as %3F, & as %26 and # as %23, while
        // dots stay, as they have no such meaning.
        const QString id = QStringLiteral("evil/../x?select=*&or=(id.neq.0)#frag");
        QCOMPARE(PostgresChangesFilter::equals(QStringLiteral("project_id"), id),
            QStringLiteral("project_id=eq.evil%2F..%2Fx%3Fselect%3D%2A%26or%3D%28id.neq.0%29%23frag"));
        // A well-formed id reads as it is.
        const QString uuid = QStringLiteral("0b8e3c1a-5f2d-4c6e-9a7b-1d2e3f4a5b6c");
        QCOMPARE(PostgresChangesFilter::equals(QStringLiteral("project_id"), uuid),
            QStringLiteral("project_id=eq.") + uuid);
    }
};

QTEST_MAIN(TestOutsideRows)
#include "tst_outsiderows.moc"
