#pragma once

// What every provider kind shares: a name, a lifetime and the function its element builds the value
// with; the kind itself says which element runs that function.
//   template <typename T> class Provider : public ProviderKind<Provider<T>, PlainElement<T>,
//   std::function<T(Ref&)>>

#include <functional>
#include <memory>

#include "core/providers/ProviderContainer.h"

template <typename Self, typename E, typename C> class ProviderKind : public ProviderBase
{
public:
    using Element = E;
    using Create = C;

    ProviderKind(QString name, ProviderLifetime lifetime, Create create)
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
        return {this, std::make_shared<Self>(name(), lifetime(), std::move(create))};
    }

private:
    Create m_create;
};
