/*
 * Checks that the route table agrees with the functions that build locations and read arguments
 * from them. A location string goes through resolve, which uses a Navigator purely as a matcher,
 * and the resulting RouteState goes to projectArgs, areaArgs, fixtureArgs, poleArgs or
 * templatesArgs. The cases cover the choice of route and transition, the cloud flag, awkward ids
 * sent there and back, and ids left out. No page is pushed, so one navigator serves all the cases.
 */
#include <QTest>

#include "shell/AppRouteTable.h"
#include "ui/router/Navigator.h"

// The navigator is a member, so it is created with the test object, which QTEST_MAIN builds only
// after the application object exists.
class TestAppRoutes : public QObject
{
    Q_OBJECT

    Navigator m_navigator{nullptr, AppRoutes::appRouteTable()};

    // When nothing matches, the result is a default RouteState and the out parameters keep their
    // old values. The failure therefore shows in the caller's comparison, for example as an empty
    // pattern, and not here.
    RouteState resolve(
        const QString& location, QString* pattern = nullptr, RouteTransition* transition = nullptr)
    {
        auto resolved = m_navigator.resolve(location);
        if (!resolved) {
            return {};
        }
        if (pattern) {
            *pattern = resolved->first.pattern;
        }
        if (transition) {
            *transition = resolved->first.transition;
        }
        return resolved->second;
    }

private Q_SLOTS:
    void eachLocationOpensItsRoute_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("slides");
        QTest::newRow("home") << "/" << AppRoutes::home << false;
        QTest::newRow("settings") << "/settings" << AppRoutes::settings << true;
        QTest::newRow("project") << "/project/p1" << AppRoutes::project << false;
        QTest::newRow("templates") << "/project/p1/templates" << AppRoutes::templates << true;
        QTest::newRow("area") << "/project/p1/area/a1" << AppRoutes::area << false;
        QTest::newRow("fixture") << "/project/p1/area/a1/fixture" << AppRoutes::fixture << true;
        // The query takes no part in the matching: the pattern is found from the path before the
        // question mark.
        QTest::newRow("pole") << "/project/p1/area/a1/pole?poleId=x" << AppRoutes::pole << true;
        QTest::newRow("camera") << "/camera" << AppRoutes::camera << true;
    }
    void eachLocationOpensItsRoute()
    {
        QFETCH(QString, location);
        QFETCH(QString, pattern);
        QFETCH(bool, slides);
        QString matched;
        RouteTransition transition{};
        resolve(location, &matched, &transition);
        QCOMPARE(matched, pattern);
        // Only FadeSlide is told apart; a row with false accepts whichever other transition the
        // route has.
        QCOMPARE(transition == RouteTransition::FadeSlide, slides);
    }

    // The start of a known path is not enough: "/project" lacks the project id and
    // "/project/p1/area" the area id. The navigator is asked directly because the helper would
    // turn a miss into a default state.
    void unknownLocationsMatchNothing()
    {
        QVERIFY(!m_navigator.resolve(QStringLiteral("/project")));
        QVERIFY(!m_navigator.resolve(QStringLiteral("/project/p1/area")));
        QVERIFY(!m_navigator.resolve(QStringLiteral("/nowhere")));
    }

    void cloudFlagIsTheExactWordTrue_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("cloud");
        QTest::newRow("true") << "?cloud=true" << true;
        QTest::newRow("capitals") << "?cloud=TRUE" << false;
        QTest::newRow("one") << "?cloud=1" << false;
        QTest::newRow("absent") << "" << false;
        QTest::newRow("empty") << "?cloud=" << false;
        // The flag counts wherever it stands in the query, also behind a parameter that most of
        // these routes do not use.
        QTest::newRow("among others") << "?poleId=p&cloud=true" << true;
    }
    void cloudFlagIsTheExactWordTrue()
    {
        QFETCH(QString, query);
        QFETCH(bool, cloud);
        // The same query is added to four routes, so their readers must agree on the flag.
        // Templates are left out, having no such flag.
        QCOMPARE(AppRoutes::projectArgs(resolve(QStringLiteral("/project/p1") + query)).isCloud, cloud);
        QCOMPARE(AppRoutes::areaArgs(resolve(QStringLiteral("/project/p1/area/a1") + query)).isCloud, cloud);
        QCOMPARE(
            AppRoutes::fixtureArgs(resolve(QStringLiteral("/project/p1/area/a1/fixture") + query)).isCloud,
            cloud);
        QCOMPARE(
            AppRoutes::poleArgs(resolve(QStringLiteral("/project/p1/area/a1/pole") + query)).isCloud, cloud);
    }

    // Ids as users' data may hold them; each must come back whole from the location built for it.
    void builtLocationsGiveBackTheirArguments_data()
    {
        QTest::addColumn<QString>("projectId");
        QTest::addColumn<QString>("areaId");
        QTest::addColumn<QString>("itemId");
        QTest::newRow("uuids") << "3f2b8c1e-0000-4000-8000-000000000001"
                               << "a-1"
                               << "f-1";
        // Put into the path as it is, "p/1" would become two segments and the location would no
        // longer fit its pattern.
        QTest::newRow("slash") << "p/1"
                               << "a/b/c"
                               << "x/y";
        // Unescaped, "p?cloud=true" would end the path after "p" and switch the cloud flag on, and
        // "#frag" would be cut off as a fragment.
        QTest::newRow("query marks") << "p?cloud=true"
                                     << "a&cloud=true"
                                     << "i#frag";
        // The percent sign has to be escaped itself, and a plus must not come back as a space.
        // "=&?" tests the item id as a query value, where those characters are separators.
        QTest::newRow("percent and plus") << "100%+1"
                                          << "a b"
                                          << "=&?";
        QTest::newRow("non-ascii") << "Zürich"
                                   << "größe"
                                   << "名前";
    }
    void builtLocationsGiveBackTheirArguments()
    {
        QFETCH(QString, projectId);
        QFETCH(QString, areaId);
        QFETCH(QString, itemId);

        const auto project = AppRoutes::projectArgs(resolve(AppRoutes::projectLocation(projectId, true)));
        QCOMPARE(project.projectId, projectId);
        QVERIFY(project.isCloud);
        // The flag is off unless asked for. With the id "p?cloud=true" this also proves that no
        // part of the id leaked into the query.
        QCOMPARE(AppRoutes::projectArgs(resolve(AppRoutes::projectLocation(projectId))).isCloud, false);

        QCOMPARE(
            AppRoutes::templatesArgs(resolve(AppRoutes::templatesLocation(projectId))).projectId, projectId);

        const auto area = AppRoutes::areaArgs(resolve(AppRoutes::areaLocation(projectId, areaId, true)));
        QCOMPARE(area.projectId, projectId);
        QCOMPARE(area.areaId, areaId);
        QVERIFY(area.isCloud);

        const auto fixture
            = AppRoutes::fixtureArgs(resolve(AppRoutes::fixtureLocation(projectId, areaId, itemId, true)));
        QCOMPARE(fixture.projectId, projectId);
        QCOMPARE(fixture.areaId, areaId);
        // The id is optional, so the expected value is wrapped to give QCOMPARE the same type on
        // both sides.
        QCOMPARE(fixture.fixtureId, std::optional<QString>(itemId));
        QVERIFY(fixture.isCloud);

        const auto pole = AppRoutes::poleArgs(resolve(AppRoutes::poleLocation(projectId, areaId, itemId)));
        QCOMPARE(pole.poleId, std::optional<QString>(itemId));
        // Built without the flag, so it must stay false even for the area id "a&cloud=true".
        QVERIFY(!pole.isCloud);
    }

    void editorsWithoutAnIdMakeANewItem()
    {
        const QString pole = AppRoutes::poleLocation(QStringLiteral("p"), QStringLiteral("a"), std::nullopt);
        // A missing id leaves out the whole parameter, not just its value, so the reader gets
        // nullopt and not an empty string.
        QCOMPARE(pole, QStringLiteral("/project/p/area/a/pole"));
        QCOMPARE(AppRoutes::poleArgs(resolve(pole)).poleId, std::nullopt);
        const auto fixture
            = AppRoutes::fixtureArgs(resolve(QStringLiteral("/project/p/area/a/fixture?cloud=true")));
        QCOMPARE(fixture.fixtureId, std::nullopt);
        QVERIFY(fixture.isCloud);
    }

    void templatesLocationCarriesNoCloudFlag()
    {
        // The extra parameter does not stop the route from matching; the project id is read as
        // usual.
        const RouteState state = resolve(QStringLiteral("/project/p1/templates?cloud=true"));
        QCOMPARE(AppRoutes::templatesArgs(state).projectId, QStringLiteral("p1"));
        QCOMPARE(AppRoutes::templatesLocation(QStringLiteral("p1")), QStringLiteral("/project/p1/templates"));
    }
};

QTEST_MAIN(TestAppRoutes)
#include "tst_approutes.moc"
