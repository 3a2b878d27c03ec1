/*
 * Checks a container that builds values from provider objects on demand, caches them, rebuilds
 * them when something they watched changes, and disposes of them when nobody uses them. The
 * providers are shared by all tests, while the built values live in the container that each test
 * creates. Counters in the provider bodies record builds and disposals, and init() sets them back
 * before each test. Disposal of unused values can be forced with disposeUnused() or left to the
 * event loop, so the tests choose when it happens.
 */
#include <QSignalSpy>
#include <QTest>

#include "core/providers/NotifierProvider.h"
#include "core/providers/Provider.h"
#include "core/providers/ProviderFamily.h"

namespace {

int g_counterBuilds = 0;

class CounterNotifier : public Notifier<int>
{
public:
    // build() supplies the state the notifier starts with. Later changes go through set() and do
    // not run it again, which the build counter lets the tests confirm.
    int build() override
    {
        ++g_counterBuilds;
        return 0;
    }
    void set(int value) { setState(value); }
};

const NotifierProvider<CounterNotifier> counterProvider("counterProvider", ProviderLifetime::AutoDispose);

// Its state follows the counter's: built again whenever the counter changes.
class TenfoldNotifier : public Notifier<int>
{
public:
    // The watch both reads the counter and records the dependency, so it keeps the counter alive
    // and triggers a new build() when the counter changes.
    int build() override { return ref().watch(counterProvider) * 10; }
};

const NotifierProvider<TenfoldNotifier> tenfoldProvider("tenfoldProvider", ProviderLifetime::AutoDispose);

int g_doubledBuilds = 0;
const Provider<int> doubledProvider("doubledProvider", ProviderLifetime::AutoDispose, [](Ref& ref) {
    ++g_doubledBuilds;
    return ref.watch(counterProvider) * 2;
});
const Provider<int> plusOneProvider("plusOneProvider", ProviderLifetime::AutoDispose,
    [](Ref& ref) { return ref.watch(counterProvider) + 1; });
int g_sumBuilds = 0;
// Sees the counter through two paths.
const Provider<int> sumProvider("sumProvider", ProviderLifetime::AutoDispose, [](Ref& ref) {
    ++g_sumBuilds;
    // Both values derive from the same counter, so one change reaches this body along two paths
    // and could rebuild it twice, the first time with one old value.
    return ref.watch(doubledProvider) + ref.watch(plusOneProvider);
});

int g_disposals = 0;
int g_resourceBuilds = 0;
const Provider<int> resourceProvider("resourceProvider", ProviderLifetime::AutoDispose, [](Ref& ref) {
    ++g_resourceBuilds;
    // Registered anew in each build, so the count goes up once for each value that was built and
    // later dropped.
    ref.onDispose([] { ++g_disposals; });
    return 7;
});
const Provider<int> resourceUserProvider("resourceUserProvider", ProviderLifetime::AutoDispose,
    [](Ref& ref) { return ref.watch(resourceProvider) + 1; });

int g_keptDisposals = 0;
const Provider<int> keptProvider("keptProvider", ProviderLifetime::Kept, [](Ref& ref) {
    ref.onDispose([] { ++g_keptDisposals; });
    return 1;
});

struct AreaArgs
{
    QString areaId;
    bool isCloud = false;
    QString projectId;
    // Equality covers all three fields. Arguments that differ in isCloud alone therefore select
    // different family members, each with its own controller.
    bool operator==(const AreaArgs&) const = default;
    QString toString() const
    {
        return areaId + QLatin1Char(',') + (isCloud ? QStringLiteral("true") : QStringLiteral("false"))
            + QLatin1Char(',') + projectId;
    }
};

struct Controller
{
    AreaArgs args;
    int disposed = 0;
};

int g_controllerDisposals = 0;
const ProviderFamily<std::shared_ptr<Controller>, AreaArgs> controllerFamily(
    "areaDetailControllerProvider", ProviderLifetime::AutoDispose, [](Ref& ref, const AreaArgs& args) {
        auto controller = std::make_shared<Controller>(Controller{args});
        // The callback shares ownership of the controller, so the object is still there when
        // disposal runs. A test that holds its own pointer can read the disposed count afterwards.
        ref.onDispose([controller] {
            ++controller->disposed;
            ++g_controllerDisposals;
        });
        return controller;
    });

// Watches the counter, then fails while told to: like a service whose database cannot be opened.
bool g_flakyFails = true;
int g_flakyBuilds = 0;
const Provider<std::shared_ptr<QString>> flakyProvider("flakyProvider", ProviderLifetime::Kept, [](Ref& ref) {
    ++g_flakyBuilds;
    // The watch comes before the throw on purpose: the failed build has then already recorded a
    // dependency, and the test can check that it was dropped.
    const int counter = ref.watch(counterProvider);
    if (g_flakyFails)
        throw std::runtime_error("no database");
    return std::make_shared<QString>(QStringLiteral("queue %1").arg(counter));
});

} // namespace

class TestProviderContainer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // The counters are globals shared by all tests in the program, so without this reset the
        // exact counts would depend on which tests ran before.
        g_counterBuilds = g_doubledBuilds = g_sumBuilds = g_disposals = g_resourceBuilds = 0;
        g_keptDisposals = g_controllerDisposals = 0;
        g_flakyBuilds = 0;
        g_flakyFails = true;
    }

    void autoDisposeRunsDisposeCallbacksOnceWhenTheLastListenerGoes()
    {
        ProviderContainer container;
        auto first = container.listen(resourceProvider, nullptr, [](const int&) {});
        auto second = container.listen(resourceProvider, nullptr, [](const int&) {});
        first.close();
        // The second listener still holds the value, so even a forced sweep has to leave it alone.
        container.disposeUnused();
        QCOMPARE(g_disposals, 0);
        QVERIFY(container.isAlive(resourceProvider));

        second.close();
        // Closing twice must not count twice, or another listener's hold could be released by
        // mistake.
        second.close();
        // No sweep is forced here: closing the last listener leaves the disposal to the event
        // loop, which this call runs.
        QCoreApplication::processEvents();
        QCOMPARE(g_disposals, 1);
        QVERIFY(!container.isAlive(resourceProvider));

        // The next use creates it again.
        QCOMPARE(container.read(resourceProvider), 7);
        QCOMPARE(g_resourceBuilds, 2);
        // A plain read holds nothing, so the value it created goes at the next turn of the event
        // loop and brings the disposals to 2.
        QCoreApplication::processEvents();
        QCOMPARE(g_disposals, 2);
    }

    void autoDisposeFollowsDependencies()
    {
        ProviderContainer container;
        {
            // The subscription ends with this block. Nothing listens to resourceProvider directly;
            // it stays alive because the listened provider watches it.
            auto sub = container.listen(resourceUserProvider, nullptr, [](const int&) {});
            QCOMPARE(container.read(resourceUserProvider), 8);
            container.disposeUnused();
            QVERIFY(container.isAlive(resourceProvider));
        }
        // One sweep has to remove both: once the user is gone, the resource it watched is unused
        // as well.
        container.disposeUnused();
        QVERIFY(!container.isAlive(resourceUserProvider));
        QVERIFY(!container.isAlive(resourceProvider));
        QCOMPARE(g_disposals, 1);
    }

    void destroyingTheContextEndsTheListener()
    {
        ProviderContainer container;
        auto context = std::make_unique<QObject>();
        int calls = 0;
        // The hold is tied to the context object, so destroying the context releases it while sub
        // still exists.
        auto sub = container.hold(counterProvider, context.get());
        QObject::connect(
            &container.notifier(counterProvider), &NotifierBase::changed, context.get(), [&] { ++calls; });
        container.notifier(counterProvider).set(1);
        context.reset();
        container.disposeUnused();
        QVERIFY(!container.isAlive(counterProvider));
        QCOMPARE(calls, 1);
        sub.close(); // harmless after the context went
    }

    void keptProvidersLiveAsLongAsTheContainer()
    {
        {
            ProviderContainer container;
            container.read(keptProvider);
            container.disposeUnused();
            QVERIFY(container.isAlive(keptProvider));
            QCOMPARE(g_keptDisposals, 0);
        }
        // The block above destroyed the container, and that is what runs the callback of a kept
        // provider.
        QCOMPARE(g_keptDisposals, 1);
    }

    void notifierChangeReachesEachWatcherOnce()
    {
        ProviderContainer container;
        QList<int> seen;
        QList<int> sums;
        // Keeps the counter alive for the whole test, so the reference taken next stays valid.
        auto held = container.hold(counterProvider, nullptr);
        CounterNotifier& counter = container.notifier(counterProvider);
        QObject::connect(&counter, &NotifierBase::changed, this, [&] { seen << counter.state(); });
        auto derived = container.listen(sumProvider, nullptr, [&](const int& v) { sums << v; });
        // The first value is 0 * 2 + 0 + 1 = 1. It is not in sums, because a listener in the
        // default mode hears later changes and not the current value.
        QCOMPARE(container.read(sumProvider), 1);
        QCOMPARE(g_sumBuilds, 1);

        container.notifier(counterProvider).set(5);
        QCOMPARE(seen, QList<int>({5}));
        // 2*5 + 5+1: one rebuild although the change arrives through two providers.
        QCOMPARE(sums, QList<int>({16}));
        QCOMPARE(g_sumBuilds, 2);
        QCOMPARE(g_doubledBuilds, 2);

        // The same state again tells nobody.
        container.notifier(counterProvider).set(5);
        QCOMPARE(seen.size(), 1);
        QCOMPARE(g_sumBuilds, 2);
        QCOMPARE(g_counterBuilds, 1);
    }

    void aNotifierBuiltAgainSaysItChanged()
    {
        ProviderContainer container;
        auto held = container.hold(tenfoldProvider, nullptr);
        TenfoldNotifier& tenfold = container.notifier(tenfoldProvider);
        QList<int> seen;
        // The connection is made once and still fires after two rebuilds, so build() has to run
        // again on the same notifier object. A replaced object would lose the connection and leave
        // the tenfold reference dangling.
        QObject::connect(&tenfold, &NotifierBase::changed, this, [&] { seen << tenfold.state(); });
        container.notifier(counterProvider).set(2);
        // Setting 2 again changes nothing, so there is no second 20 in the list.
        container.notifier(counterProvider).set(2);
        container.notifier(counterProvider).set(3);
        QCOMPARE(seen, QList<int>({20, 30}));
    }

    void fireImmediatelyGivesTheCurrentValue()
    {
        ProviderContainer container;
        QList<int> seen;
        auto sub = container.listen(
            doubledProvider, nullptr, [&](const int& v) { seen << v; }, ListenMode::FireImmediately);
        container.notifier(counterProvider).set(3);
        // The 0 is delivered by listen() itself from the counter's starting state; 6 follows from
        // the change to 3.
        QCOMPARE(seen, QList<int>({0, 6}));
    }

    void notifierStateIsLostWithTheProvider()
    {
        ProviderContainer container;
        container.notifier(counterProvider).set(9);
        // Nothing holds the counter, but neither a sweep nor the event loop has run since set(),
        // so the state is still 9. After the sweep the next read builds a new one, starting at 0.
        QCOMPARE(container.read(counterProvider), 9);
        container.disposeUnused();
        QCOMPARE(container.read(counterProvider), 0);
        QCOMPARE(g_counterBuilds, 2);
    }

    void familiesCompareArgumentsByValue()
    {
        ProviderContainer container;
        const auto& member = controllerFamily({QStringLiteral("a1"), false, QStringLiteral("p1")});
        auto sub = container.listen(member, nullptr, [](const std::shared_ptr<Controller>&) {});
        auto first = container.read(controllerFamily({QStringLiteral("a1"), false, QStringLiteral("p1")}));
        auto again = container.read(controllerFamily({QStringLiteral("a1"), false, QStringLiteral("p1")}));
        auto cloud = container.read(controllerFamily({QStringLiteral("a1"), true, QStringLiteral("p1")}));
        QCOMPARE(first.get(), again.get());
        QVERIFY(first.get() != cloud.get());
        // Equal arguments give the same provider object, not just an equal one, so a reference to
        // a member can be kept and compared by address.
        QCOMPARE(&member, &controllerFamily({QStringLiteral("a1"), false, QStringLiteral("p1")}));
        QCOMPARE(member.name(), QStringLiteral("areaDetailControllerProvider(a1,false,p1)"));

        // The unwatched cloud member goes at once; the watched one when its screen lets go.
        container.disposeUnused();
        // The local pointers keep both controllers in memory after disposal, which is why their
        // counts can still be read.
        QCOMPARE(cloud->disposed, 1);
        QCOMPARE(first->disposed, 0);
        sub.close();
        container.disposeUnused();
        QCOMPARE(first->disposed, 1);
        QCOMPARE(g_controllerDisposals, 2);
    }

    // A body that threw leaves nothing behind: every later read builds again, and what it watched
    // before failing no longer rebuilds it.
    void aFailedBuildIsTriedAgainAtTheNextRead()
    {
        ProviderContainer container;
        // The exception of the body reaches the reader unchanged, and the second read below runs
        // the body again instead of repeating a stored failure.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, container.read(flakyProvider));
        QVERIFY(!container.isAlive(flakyProvider));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, container.read(flakyProvider));
        QCOMPARE(g_flakyBuilds, 2);

        container.notifier(counterProvider).set(4);
        // The first two builds had watched the counter. Had either dependency survived, this
        // change would have run the body a third time.
        QCOMPARE(g_flakyBuilds, 2);

        g_flakyFails = false;
        const std::shared_ptr<QString> queue = container.read(flakyProvider);
        QVERIFY(queue);
        // The counter has no listener, but no sweep has run since it was set to 4, so the
        // successful build still sees that value.
        QCOMPARE(*queue, QStringLiteral("queue 4"));
        // A successful build is cached: the second read returns the same object and the build
        // count stays at 3.
        QCOMPARE(container.read(flakyProvider).get(), queue.get());
        QCOMPARE(g_flakyBuilds, 3);
    }

    void overridesReplaceTheBody()
    {
        ProviderContainer container({resourceProvider.overrideWithValue(99)});
        // The dependent provider keeps its own body and sees the replacement: 99 + 1 = 100. The
        // replaced body does not run, so its build count stays 0.
        QCOMPARE(container.read(resourceUserProvider), 100);
        QCOMPARE(g_resourceBuilds, 0);
    }
};

QTEST_GUILESS_MAIN(TestProviderContainer)
#include "tst_providercontainer.moc"
