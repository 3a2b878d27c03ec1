/*
 * Creates provider elements on first use, keeps them in m_elements under the provider's address,
 * and links them by dependency edges recorded while build() runs. A changed value tells its own
 * listeners, then marks its dependents dirty, and one flush loop rebuilds those by depth,
 * following further changes down the graph. When a listener or an edge goes away, an unused
 * AutoDispose element becomes a candidate that is checked later from the event loop, so it can be
 * picked up again before then.
 */
#include "core/providers/ProviderContainer.h"

#include <QMetaObject>

#include <algorithm>

ProviderElementBase::ProviderElementBase(ProviderContainer& container, const ProviderBase& provider)
    : m_container(container)
    , m_provider(provider)
    , m_ref(std::make_unique<Ref>(*this))
{ }

ProviderElementBase::~ProviderElementBase() = default;

quint64 ProviderElementBase::nextListenerId()
{
    // One counter serves all containers. The first id is 1, so the 0 of an empty subscription
    // matches no listener.
    static quint64 next = 0;
    return ++next;
}

void ProviderElementBase::valueChanged()
{
    notifyOwnListeners();
    for (ProviderElementBase* dependent : m_dependents) {
        m_container.scheduleRebuild(dependent);
    }
    // Rebuilding waits until the loop is done, because a rebuilt dependent erases itself from
    // m_dependents and may add itself again.
    m_container.flushRebuilds();
}

void ProviderElementBase::runDisposeCallbacks()
{
    // The list is emptied before the calls, so each callback runs once and one registered
    // meanwhile belongs to the next round.
    auto callbacks = std::exchange(m_disposeCallbacks, {});
    for (auto& callback : callbacks) {
        callback();
    }
}

void ProviderElementBase::dropDependencies()
{
    for (ProviderElementBase* dependency : m_dependencies) {
        dependency->m_dependents.erase(this);
        m_container.scheduleDisposeCheck(dependency);
    }
    m_dependencies.clear();
    m_depth = 0;
}

ProviderSubscription::ProviderSubscription(
    ProviderContainer* container, const ProviderBase* provider, quint64 id)
    : m_container(container)
    , m_provider(provider)
    , m_id(id)
{ }

ProviderSubscription::ProviderSubscription(ProviderSubscription&& other) noexcept
    : m_container(std::exchange(other.m_container, nullptr))
    , m_provider(std::exchange(other.m_provider, nullptr))
    , m_id(std::exchange(other.m_id, 0))
{ }

ProviderSubscription& ProviderSubscription::operator=(ProviderSubscription&& other) noexcept
{
    // Self-assignment would otherwise close the listener it is meant to keep. In `m_held =
    // providers.hold(...)` the new listener is added before the old one is closed, so the provider
    // is never unheld in between.
    if (this != &other) {
        close();
        m_container = std::exchange(other.m_container, nullptr);
        m_provider = std::exchange(other.m_provider, nullptr);
        m_id = std::exchange(other.m_id, 0);
    }
    return *this;
}

ProviderSubscription::~ProviderSubscription()
{
    close();
}

void ProviderSubscription::close()
{
    // The QPointer turns null when the container is destroyed, so a subscription may outlive it; a
    // second close() does nothing.
    if (m_container && m_provider) {
        m_container->removeListener(m_provider, m_id);
    }
    m_container = nullptr;
    m_provider = nullptr;
    m_id = 0;
}

bool ProviderSubscription::isActive() const
{
    return m_container && m_provider;
}

ProviderContainer::ProviderContainer(std::vector<ProviderOverride> overrides, QObject* parent)
    : QObject(parent)
    , m_overrides(std::move(overrides))
{ }

ProviderContainer::~ProviderContainer()
{
    // Keeps subscriptions closed by the callbacks below from queueing dispose checks.
    m_destroying = true;
    for (auto& [key, connection] : m_contextConnections) {
        QObject::disconnect(connection);
    }
    // Dependents go before what they depend on, as auto-disposal would have done.
    std::vector<ProviderElementBase*> order;
    for (auto& [provider, element] : m_elements) {
        order.push_back(element.get());
    }
    std::sort(order.begin(), order.end(),
        [](const ProviderElementBase* a, const ProviderElementBase* b) { return a->m_depth > b->m_depth; });
    for (ProviderElementBase* element : order) {
        element->runDisposeCallbacks();
    }
    m_elements.clear();
}

ProviderElementBase& ProviderContainer::elementFor(const ProviderBase& provider)
{
    if (auto it = m_elements.find(&provider); it != m_elements.end()) {
        return *it->second;
    }
    const ProviderBase* source = &provider;
    // The last matching override wins. The element is still stored under, and takes its lifetime
    // from, the original provider.
    for (const auto& o : m_overrides) {
        if (o.target == &provider) {
            source = o.replacement.get();
        }
    }
    auto created = source->createElement(*this, provider);
    ProviderElementBase& element = *created;
    m_elements.emplace(&provider, std::move(created));
    element.m_building = true;
    try {
        element.build();
    } catch (...) {
        // An element without a value must not stay: the next use would hand out what was never made.
        // It is built again then, and fails again or succeeds.
        element.runDisposeCallbacks();
        // The dependencies hold raw pointers back to this element, so the edges must go before it
        // is erased.
        element.dropDependencies();
        m_elements.erase(&provider);
        throw;
    }
    element.m_building = false;
    return element;
}

void ProviderContainer::addDependency(ProviderElementBase& dependent, ProviderElementBase& dependency)
{
    Q_ASSERT_X(&dependent != &dependency, "Ref::watch", "a provider cannot watch itself");
    dependent.m_dependencies.insert(&dependency);
    dependency.m_dependents.insert(&dependent);
    // One level deeper than the deepest dependency: watching depths 0 and 2 gives 3. Ref::watch()
    // builds the dependency first, so its depth is already known here.
    dependent.m_depth = std::max(dependent.m_depth, dependency.m_depth + 1);
}

void ProviderContainer::scheduleRebuild(ProviderElementBase* element)
{
    // If B and C both watch A, and D watches both, D is listed once although B and C each schedule
    // it.
    if (std::find(m_dirty.begin(), m_dirty.end(), element) == m_dirty.end()) {
        m_dirty.push_back(element);
    }
}

void ProviderContainer::flushRebuilds()
{
    // A change made during a rebuild lands here again; the outer loop picks up what it added to
    // m_dirty.
    if (m_flushing) {
        return;
    }
    m_flushing = true;
    // Shallowest first: by the time an element is rebuilt, everything it watches is up to date, so a
    // change seen through two paths still rebuilds it once.
    while (!m_dirty.empty()) {
        auto next = std::min_element(
            m_dirty.begin(), m_dirty.end(), [](const ProviderElementBase* a, const ProviderElementBase* b) {
                return a->m_depth < b->m_depth;
            });
        ProviderElementBase* element = *next;
        // Removed before build(), which may append to m_dirty and invalidate the iterator.
        m_dirty.erase(next);
        element->runDisposeCallbacks();
        // build() records its edges afresh, so a provider it no longer watches stops triggering
        // it. One it watches again is listened to by the time the queued dispose check runs.
        element->dropDependencies();
        element->m_building = true;
        element->build();
        element->m_building = false;
    }
    m_flushing = false;
}

void ProviderContainer::invalidate(const ProviderBase& provider)
{
    // A provider without an element needs no work: its next use builds it.
    auto it = m_elements.find(&provider);
    if (it == m_elements.end()) {
        return;
    }
    scheduleRebuild(it->second.get());
    flushRebuilds();
}

bool ProviderContainer::isAlive(const ProviderBase& provider) const
{
    return m_elements.count(&provider) > 0;
}

void ProviderContainer::scheduleDisposeCheck(ProviderElementBase* element)
{
    if (m_destroying || element->provider().lifetime() != ProviderLifetime::AutoDispose
        || element->isListened()) {
        return;
    }
    // The provider's address is kept, not the element's, since the element may be gone when the
    // check runs.
    m_disposeCandidates.insert(&element->provider());
    if (!m_disposeQueued) {
        m_disposeQueued = true;
        QMetaObject::invokeMethod(this, &ProviderContainer::disposeUnused, Qt::QueuedConnection);
    }
}

void ProviderContainer::disposeUnused()
{
    m_disposeQueued = false;
    if (m_flushing) {
        return;
    }
    while (!m_disposeCandidates.empty()) {
        const ProviderBase* provider = *m_disposeCandidates.begin();
        // Taken out first because disposeElement() adds to this set: if A watches B and B watches
        // C, dropping A can bring in B, then C.
        m_disposeCandidates.erase(m_disposeCandidates.begin());
        auto it = m_elements.find(provider);
        if (it == m_elements.end() || it->second->isListened()) {
            continue;
        }
        disposeElement(it->second.get());
    }
}

void ProviderContainer::disposeElement(ProviderElementBase* element)
{
    // Read now, as the erase at the end destroys the element.
    const ProviderBase* provider = &element->provider();
    element->runDisposeCallbacks();
    // What it watched may now be unwatched; those join the candidates of this same pass.
    for (ProviderElementBase* dependency : element->m_dependencies) {
        dependency->m_dependents.erase(element);
        if (dependency->provider().lifetime() == ProviderLifetime::AutoDispose && !dependency->isListened()) {
            m_disposeCandidates.insert(&dependency->provider());
        }
    }
    element->m_dependencies.clear();
    m_elements.erase(provider);
}

void ProviderContainer::removeListener(const ProviderBase* provider, quint64 id)
{
    if (auto c = m_contextConnections.find({provider, id}); c != m_contextConnections.end()) {
        QObject::disconnect(c->second);
        m_contextConnections.erase(c);
    }
    auto it = m_elements.find(provider);
    if (it == m_elements.end()) {
        return;
    }
    // False when the listener has already gone, for example with its context, and then no check is
    // needed.
    if (it->second->removeListener(id)) {
        scheduleDisposeCheck(it->second.get());
    }
}

void ProviderContainer::watchContext(const ProviderBase* provider, quint64 id, QObject* context)
{
    if (!context) {
        return;
    }
    // Stored by provider and id so that removeListener() can end the connection when the
    // subscription closes before the context dies.
    m_contextConnections[{provider, id}] = QObject::connect(
        context, &QObject::destroyed, this, [this, provider, id] { removeListener(provider, id); });
}
