#pragma once

// A notifier provider: one notifier object whose build() gives the first state; afterwards the
// notifier replaces its state whole with setState() and says `changed` once when it differs.
//
//   class ProjectsNotifier : public Notifier<ProjectsState> {
//   public:
//       ProjectsState build() override { QTimer::singleShot(0, ...load...); return ProjectsState{}; }
//       QCoro::Task<> reload() { auto alive = aliveToken(); ...co_await...; if (alive.expired()) co_return;
//       setState(...); }
//   };
//   const NotifierProvider<ProjectsNotifier> projectsProvider("projectsProvider",
//   ProviderLifetime::AutoDispose);
//
//   m_held = providers.hold(projectsProvider, this);
//   auto& projects = providers.notifier(projectsProvider);
//   connect(&projects, &NotifierBase::changed, this, [this, &projects] { render(projects.state()); });
//   projects.reload();

#include "core/providers/NotifierBase.h"
#include "core/providers/ProviderContainer.h"

template <typename S> class NotifierElementBase;

template <typename S> class Notifier : public NotifierBase
{
public:
    using State = S;
    virtual ~Notifier() = default;

    // The initial state; runs again when a provider it watched through ref() changed.
    virtual S build() = 0;

    const S& state() const { return *m_state; }

protected:
    void setState(S state);
    Ref& ref() { return *m_ref; }
    // Expires when the notifier is disposed: check it after every co_await.
    std::weak_ptr<void> aliveToken() const { return m_alive; }

private:
    template <typename> friend class NotifierElementBase;
    Ref* m_ref = nullptr;
    const S* m_state = nullptr;
    std::function<bool(S)> m_setter;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

template <typename S> class NotifierElementBase : public ValueElement<S>
{
public:
    using ValueElement<S>::ValueElement;

protected:
    void attach(Notifier<S>& n)
    {
        n.m_ref = &this->ref();
        n.m_setter = [this](S state) {
            const bool changed = differs(state);
            this->setValue(std::move(state));
            m_notifier->m_state = &this->value();
            return changed;
        };
        m_notifier = &n;
    }
    // Also runs again when a provider the notifier watched changed: a new state is a change then.
    void buildWith(Notifier<S>& n)
    {
        S state = n.build();
        const bool changed = differs(state);
        this->setValue(std::move(state));
        n.m_state = &this->value();
        if (changed) {
            Q_EMIT n.changed();
        }
    }

private:
    // As the element decides whether to tell its watchers: the first state is no change.
    bool differs(const S& state) const
    {
        if (m_notifier->m_state == nullptr) {
            return false;
        }
        if constexpr (std::equality_comparable<S>) {
            return !(this->value() == state);
        }
        return true;
    }

    Notifier<S>* m_notifier = nullptr;
};

template <typename S> void Notifier<S>::setState(S state)
{
    if (m_setter(std::move(state))) {
        Q_EMIT changed();
    }
}

template <typename N> class NotifierElement : public NotifierElementBase<typename N::State>
{
public:
    NotifierElement(
        ProviderContainer& container, const ProviderBase& identity, std::function<std::unique_ptr<N>()> make)
        : NotifierElementBase<typename N::State>(container, identity)
        , m_notifier(make())
    {
        this->attach(*m_notifier);
    }

    N& notifier() { return *m_notifier; }

protected:
    void build() override { this->buildWith(*m_notifier); }

private:
    std::unique_ptr<N> m_notifier;
};

template <typename N> class NotifierProvider : public ProviderBase
{
public:
    using NotifierType = N;
    using Value = typename N::State;
    using Element = NotifierElement<N>;
    using Make = std::function<std::unique_ptr<N>()>;

    NotifierProvider(
        QString name, ProviderLifetime lifetime, Make make = [] { return std::make_unique<N>(); })
        : ProviderBase(std::move(name), lifetime)
        , m_make(std::move(make))
    { }

    std::unique_ptr<ProviderElementBase> createElement(
        ProviderContainer& container, const ProviderBase& identity) const override
    {
        return std::make_unique<Element>(container, identity, m_make);
    }

    // The replacement must be an N (or a subclass of it).
    ProviderOverride overrideWith(Make make) const
    {
        return {this, std::make_shared<NotifierProvider>(name(), lifetime(), std::move(make))};
    }

private:
    Make m_make;
};
