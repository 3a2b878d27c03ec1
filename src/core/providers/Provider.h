#pragma once

// A plain provider: one instance built from the instances it watches, built again when one of them is.
// A value that changes is a QObject's state with a signal, not a provider's value.
//
//   const Provider<std::shared_ptr<SyncQueue>> syncQueueProvider("syncQueueProvider", AutoDispose,
//       [](Ref& ref) { return std::make_shared<SyncQueue>(*ref.watch(localDbProvider)); });

#include "core/providers/ProviderKind.h"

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

template <typename T>
class Provider : public ProviderKind<Provider<T>, PlainElement<T>, std::function<T(Ref&)>>
{
public:
    using Value = T;
    using ProviderKind<Provider<T>, PlainElement<T>, std::function<T(Ref&)>>::ProviderKind;

    ProviderOverride overrideWithValue(T value) const
    {
        return this->overrideWith([value](Ref&) { return value; });
    }
};
