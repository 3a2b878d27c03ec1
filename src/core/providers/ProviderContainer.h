#pragma once

// The provider container: every service, repository, controller and derived value lives in one
// container and is reached through a named provider (a global constant of one of the kinds below).
//
//   // Definition (one place, usually next to the value's class):
//   const Provider<std::shared_ptr<SyncQueue>> syncQueueProvider("syncQueueProvider",
//       ProviderLifetime::AutoDispose, [](Ref& ref) { return
//       std::make_shared<SyncQueue>(ref.watch(localDbProvider)); });
//
//   // Use from a screen (the subscription is a member; it ends with the screen):
//   m_settingsHeld = providers.hold(settingsProvider, this);
//   auto& settings = providers.notifier(settingsProvider);
//   connect(&settings, &NotifierBase::changed, this, [this, &settings] { render(settings.state()); });
//   auto repo = providers.read(projectRepositoryProvider);     // read once
//   providers.notifier(projectsProvider).reload();              // call a notifier
//
// Kinds: Provider<T> (plain, recomputed when what it watches changes), NotifierProvider<N>,
// ProviderFamily<T, Arg> (one member per argument, equal arguments give the same member). Tests build a
// container with overrides:
//   ProviderContainer c({syncEngineProvider.overrideWithValue(fakeEngine)});

#include <QObject>
#include <QPointer>

#include <concepts>
#include <map>
#include <optional>
#include <unordered_map>

#include "core/providers/ProviderBase.h"

enum class ListenMode {
    ChangesOnly,
    // Also calls the listener at once with the current value.
    FireImmediately,
};

class ProviderSubscription
{
public:
    ProviderSubscription() = default;
    ProviderSubscription(ProviderContainer* container, const ProviderBase* provider, quint64 id);
    ProviderSubscription(const ProviderSubscription&) = delete;
    ProviderSubscription& operator=(const ProviderSubscription&) = delete;
    ProviderSubscription(ProviderSubscription&& other) noexcept;
    ProviderSubscription& operator=(ProviderSubscription&& other) noexcept;
    ~ProviderSubscription();

    void close();
    bool isActive() const;

private:
    QPointer<ProviderContainer> m_container;
    const ProviderBase* m_provider = nullptr;
    quint64 m_id = 0;
};

// Given to a provider's body: watch (recompute me when it changes), read once, register cleanup.
class Ref
{
public:
    explicit Ref(ProviderElementBase& self)
        : m_self(self)
    { }

    template <typename P> typename P::Value watch(const P& provider);
    template <typename P> typename P::Value read(const P& provider);
    template <typename P> typename P::NotifierType& notifier(const P& provider);

    // Runs when this provider's value is dropped (disposal, or before it is computed again).
    void onDispose(std::function<void()> callback) { m_self.onDispose(std::move(callback)); }
    ProviderContainer& container() const { return m_self.container(); }

private:
    ProviderElementBase& m_self;
};

// An element whose value is a V, with typed listeners.
template <typename V> class ValueElement : public ProviderElementBase
{
public:
    using ProviderElementBase::ProviderElementBase;

    const V& value() const { return *m_value; }

    quint64 addListener(std::function<void(const V&)> callback)
    {
        const quint64 id = nextListenerId();
        m_listeners.emplace(id, std::move(callback));
        return id;
    }
    bool removeListener(quint64 id) override { return m_listeners.erase(id) > 0; }
    bool hasOwnListeners() const override { return !m_listeners.empty(); }

protected:
    void setValue(V value)
    {
        const bool first = !m_value.has_value();
        bool changed = true;
        if constexpr (std::equality_comparable<V>) {
            changed = first || !(*m_value == value);
        }
        m_value = std::move(value);
        if (!first && changed) {
            valueChanged();
        }
    }

    void notifyOwnListeners() override
    {
        std::vector<quint64> ids;
        for (const auto& entry : m_listeners) {
            ids.push_back(entry.first);
        }
        const V current = *m_value;
        for (quint64 id : ids) {
            auto it = m_listeners.find(id);
            if (it != m_listeners.end()) {
                auto callback = it->second; // it may remove itself
                callback(current);
            }
        }
    }

private:
    std::optional<V> m_value;
    std::map<quint64, std::function<void(const V&)>> m_listeners;
};

class ProviderContainer : public QObject
{
    Q_OBJECT

public:
    explicit ProviderContainer(std::vector<ProviderOverride> overrides = {}, QObject* parent = nullptr);
    ~ProviderContainer() override;

    template <typename P> typename P::Value read(const P& provider)
    {
        auto& el = element(provider);
        typename P::Value value = el.value();
        scheduleDisposeCheck(&el);
        return value;
    }

    template <typename P> typename P::NotifierType& notifier(const P& provider)
    {
        auto& el = element(provider);
        scheduleDisposeCheck(&el);
        return el.notifier();
    }

    // The listener is called on every change; with a context, it ends when the context is destroyed.
    // A notifier says its changes itself (its `changed` signal): hold it and connect to it instead.
    template <typename P>
    requires(!requires { typename P::NotifierType; }) ProviderSubscription
        listen(const P& provider, QObject* context, std::function<void(const typename P::Value&)> callback,
            ListenMode mode = ListenMode::ChangesOnly)
    {
        auto& el = element(provider);
        const quint64 id = el.addListener(callback);
        watchContext(&provider, id, context);
        if (mode == ListenMode::FireImmediately) {
            callback(el.value());
        }
        return ProviderSubscription(this, &provider, id);
    }

    // Keeps the provider's value (a notifier, a controller) alive while the subscription and the
    // context live, as a listener would, without listening.
    template <typename P> ProviderSubscription hold(const P& provider, QObject* context)
    {
        auto& el = element(provider);
        const quint64 id = el.addListener([](const typename P::Value&) {});
        watchContext(&provider, id, context);
        return ProviderSubscription(this, &provider, id);
    }

    // Computes the provider's value afresh now (its dispose callbacks run first).
    void invalidate(const ProviderBase& provider);
    // Whether the provider currently has a value in this container.
    bool isAlive(const ProviderBase& provider) const;
    // Disposes now what auto-disposal would drop at the next turn of the event loop.
    void disposeUnused();

    template <typename P> typename P::Element& element(const P& provider)
    {
        return static_cast<typename P::Element&>(elementFor(provider));
    }

private:
    friend class ProviderElementBase;
    friend class ProviderSubscription;
    friend class Ref;

    ProviderElementBase& elementFor(const ProviderBase& provider);
    void addDependency(ProviderElementBase& dependent, ProviderElementBase& dependency);
    void scheduleRebuild(ProviderElementBase* element);
    void flushRebuilds();
    void scheduleDisposeCheck(ProviderElementBase* element);
    void removeListener(const ProviderBase* provider, quint64 id);
    void watchContext(const ProviderBase* provider, quint64 id, QObject* context);
    void disposeElement(ProviderElementBase* element);

    std::vector<ProviderOverride> m_overrides;
    std::unordered_map<const ProviderBase*, std::unique_ptr<ProviderElementBase>> m_elements;
    std::vector<ProviderElementBase*> m_dirty;
    std::set<const ProviderBase*> m_disposeCandidates;
    std::map<std::pair<const ProviderBase*, quint64>, QMetaObject::Connection> m_contextConnections;
    bool m_flushing = false;
    bool m_disposeQueued = false;
    bool m_destroying = false;
};

template <typename P> typename P::Value Ref::watch(const P& provider)
{
    auto& el = m_self.container().element(provider);
    m_self.container().addDependency(m_self, el);
    return el.value();
}

template <typename P> typename P::Value Ref::read(const P& provider)
{
    return m_self.container().read(provider);
}

template <typename P> typename P::NotifierType& Ref::notifier(const P& provider)
{
    return m_self.container().notifier(provider);
}
