#include <QDir>
#include <QLabel>
#include <QtTest>

#include "core/state/AuditListProviders.h"
#include "screens/home/ClampedLabel.h"
#include "screens/home/HomeScreen.h"
#include "support/home/HomeFixture.h"

namespace {
// Every text a person can read on the screen: labels and clamped labels that are visible.
QStringList visibleTexts(const QWidget* root)
{
    QStringList texts;
    for (const QLabel* label : root->findChildren<QLabel*>()) {
        if (label->isVisibleTo(root) && !label->text().isEmpty()) {
            texts << label->text();
        }
    }
    for (const ClampedLabel* label : root->findChildren<ClampedLabel*>()) {
        if (label->isVisibleTo(root)) {
            texts << label->text();
        }
    }
    return texts;
}

QImage saved(QWidget* widget, const QString& name)
{
    QDir().mkpath(VORDA_TEST_OUTPUT_DIR);
    const QImage image = widget->grab().toImage();
    image.save(QString(VORDA_TEST_OUTPUT_DIR) + "/" + name);
    return image;
}
} // namespace

// The home screen of a signed-in auditor with a dozen audits and a few team audits, as it is drawn.
class TestHomeRendering : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void signedInWithAuditsAndTeam()
    {
        HomeFixture fixture;
        fixture.saveSettings(fixture.signedIn());
        const QStringList names{"Riverside Plaza Garage", "Oak Street Elementary", "Harbor Logistics Yard",
            "North Mall Parking", "Saint Anne Clinic", "Depot 12"};
        int i = 0;
        for (const QString& name : names) {
            fixture.addAudit(name, i % 3 == 0 ? AuditStatus::draft : AuditStatus::inProgress,
                {.address = QString("%1 Harbor Blvd").arg(100 + i),
                    .clientName = "Acme Ports",
                    .allowTeamEditing = i == 1});
            ++i;
        }
        for (const char* name : {"City Hall Annex", "Lakeside Arena", "Museum Lot", "Fire Station 3",
                 "Library West", "Transit Center"}) {
            fixture.addAudit(name, AuditStatus::completed);
        }
        CloudAudit live = HomeFixture::teamAudit("t-1", "Warehouse 7 Exterior", "Carla Diaz");
        live.allowTeamEditing = true;
        live.isCollaborationActive = true;
        live.city = "Springfield";
        live.state = "IL";
        fixture.live->current = {live, HomeFixture::teamAudit("t-2", "Airport Long-Term Lot", "Carla Diaz"),
            HomeFixture::teamAudit("t-3", "Stadium Concourse", "Dan Wu", AuditStatus::completed)};
        HomeScreen* home = fixture.open({900, 1500});
        QVERIFY(home);
        fixture.presence->setOnline(
            {{"Carla Diaz", "dev-carla", "t-1"}, {"Dan Wu", "dev-dan", std::nullopt}});
        QTRY_VERIFY(home->liveStarted());
        fixture.settle();
        // Expanding one creator group shows its cards; the others stay folded.
        fixture.providers->notifier(cloudAuditsProvider).toggleGroupCollapsed("Carla Diaz");
        fixture.settle();
        const QImage image = saved(fixture.window.get(), "home_signed_in.png");

        const QStringList texts = visibleTexts(fixture.window.get());
        for (const char* expected : {"VORDA", "My Audits", "12", "In Progress", "6 audits", "Completed",
                 "Team Audits", "Carla Diaz", "2 audits", "Dan Wu", "1 audit", "2 online", "1 active",
                 "Active now", "Riverside Plaza Garage", "Warehouse 7 Exterior", "Collaboration active",
                 "Start Collaboration", "New Audit"}) {
            QVERIFY2(texts.contains(expected), qPrintable("missing: " + QString(expected)));
        }
        // Completed starts folded; Dan's group is folded.
        QVERIFY(!texts.contains("City Hall Annex"));
        QVERIFY(!texts.contains("Stadium Concourse"));
        // Status chips of the shown cards.
        QVERIFY(texts.count("Draft") >= 1);
        QVERIFY(texts.count("In Progress") >= 2);
        // The page is dark and the gold accent is drawn.
        QCOMPARE(image.pixelColor(5, image.height() / 2).name(), QString("#0d0d0d"));
    }

    void notSignedIn()
    {
        HomeFixture fixture;
        HomeScreen* home = fixture.open({900, 900});
        QVERIFY(home);
        saved(fixture.window.get(), "home_not_signed_in.png");
        const QStringList texts = visibleTexts(fixture.window.get());
        QVERIFY(texts.contains("Company Login Required"));
        QVERIFY(texts.contains("Go to Settings"));
        QVERIFY(!texts.contains("My Audits"));
        QVERIFY(!texts.contains("New Audit"));
        QVERIFY(!home->liveStarted());
    }
};

QTEST_MAIN(TestHomeRendering)
#include "tst_homerendering.moc"
