#pragma once

// Internals shared by the provider kinds (Provider, NotifierProvider).
// Screen and service code uses ProviderContainer.h and the kind headers, not this one directly.

#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <set>
#include <vector>

class ProviderContainer;
class ProviderElementBase;
class Ref;

enum class ProviderLifetime {
    // Dropped as soon as nothing listens any more; the next use creates it again.
    AutoDispose,
    // Lives as long as the container.
    Kept,
};

class ProviderBase
{
public:
    ProviderBase(QString name, ProviderLifetime lifetime)
        : m_name(std::move(name))
        , m_lifetime(lifetime)
    { }
    virtual ~ProviderBase() = default;
    ProviderBase(const ProviderBase&) = delete;
    ProviderBase& operator=(const ProviderBase&) = delete;

    const QString& name() const { return m_name; }
    ProviderLifetime lifetime() const { return m_lifetime; }

    // Builds the container's state for `identity` (this provider, or the one it overrides) with this
    // provider's way of computing the value.
    virtual std::unique_ptr<ProviderElementBase> createElement(
        ProviderContainer& container, const ProviderBase& identity) const = 0;

private:
    QString m_name;
    ProviderLifetime m_lifetime;
};

// The state of one provider inside one container: its value, listeners and dependency edges.
class ProviderElementBase
{
public:
    ProviderElementBase(ProviderContainer& container, const ProviderBase& provider);
    virtual ~ProviderElementBase();
    ProviderElementBase(const ProviderElementBase&) = delete;
    ProviderElementBase& operator=(const ProviderElementBase&) = delete;

    const ProviderBase& provider() const { return m_provider; }
    ProviderContainer& container() const { return m_container; }
    Ref& ref() { return *m_ref; }

    virtual bool hasOwnListeners() const = 0;
    virtual bool removeListener(quint64 id) = 0;
    bool isListened() const { return hasOwnListeners() || !m_dependents.empty(); }

    void onDispose(std::function<void()> callback) { m_disposeCallbacks.push_back(std::move(callback)); }

protected:
    // Unique across the container's life, so a stale subscription never removes another's listener.
    static quint64 nextListenerId();

    // Computes the value afresh; called once on creation and again when a watched provider changed.
    virtual void build() = 0;
    // Tells this element's own listeners about the current value.
    virtual void notifyOwnListeners() = 0;
    // Called by the kinds when their value changed: tells listeners and schedules dependents.
    void valueChanged();

private:
    friend class ProviderContainer;
    friend class Ref;

    void runDisposeCallbacks();
    void dropDependencies();

    ProviderContainer& m_container;
    const ProviderBase& m_provider;
    std::unique_ptr<Ref> m_ref;
    int m_depth = 0;
    bool m_building = false;
    std::set<ProviderElementBase*> m_dependencies;
    std::set<ProviderElementBase*> m_dependents;
    std::vector<std::function<void()>> m_disposeCallbacks;
};

// Replaces how one provider computes its value inside one container (tests, previews).
struct ProviderOverride
{
    const ProviderBase* target = nullptr;
    std::shared_ptr<const ProviderBase> replacement;
};
