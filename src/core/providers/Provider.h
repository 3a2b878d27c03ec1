#pragma once

// A plain provider: one value computed from what it watches, computed again when that changes.
//
//   const Provider<int> otherUsersOnlineProvider("otherUsersOnlineProvider", ProviderLifetime::AutoDispose,
//       [](Ref& ref) { return countOthers(ref.watch(onlineCollaboratorsProvider),
//       ref.watch(settingsProvider)); });

#include "core/providers/ProviderContainer.h"

template <typename T> class PlainElement : public ValueElement<T>
{
public:
    PlainElement(ProviderContainer& container, const ProviderBase& identity, std::function<T(Ref&)> create)
        : ValueElement<T>(container, identity)
        , m_create(std::move(create))
    { }

protected:
    void build() override { this->setValue(m_create(this->ref())); }

private:
    std::function<T(Ref&)> m_create;
};

template <typename T> class Provider : public ProviderBase
{
public:
    using Value = T;
    using Element = PlainElement<T>;
    using Create = std::function<T(Ref&)>;

    Provider(QString name, ProviderLifetime lifetime, Create create)
        : ProviderBase(std::move(name), lifetime)
        , m_create(std::move(create))
    { }

    std::unique_ptr<ProviderElementBase> createElement(
        ProviderContainer& container, const ProviderBase& identity) const override
    {
        return std::make_unique<Element>(container, identity, m_create);
    }

    ProviderOverride overrideWith(Create create) const
    {
        return {this, std::make_shared<Provider>(name(), lifetime(), std::move(create))};
    }
    ProviderOverride overrideWithValue(T value) const
    {
        return overrideWith([value](Ref&) { return value; });
    }

private:
    Create m_create;
};
