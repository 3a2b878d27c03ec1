#pragma once

// A signal provider: the latest value a service's Qt signal carried, seen as AsyncValue<T> (loading until
// the first signal, then data).
//
//   const SignalProvider<SyncStatus> syncStatusProvider("syncStatusProvider", ProviderLifetime::AutoDispose,
//       [](Ref& ref) { return signalOf(ref.watch(syncEngineProvider), &SyncEngine::statusStream); });

#include <QObject>

#include <functional>
#include <memory>
#include <type_traits>

#include "core/providers/AsyncValue.h"
#include "core/providers/ProviderKind.h"

// Connects a listener, with the given context object, to one signal.
template <typename T>
using SignalSource = std::function<void(QObject* context, std::function<void(const T&)> listener)>;

template <typename Sender, typename Owner, typename Arg>
SignalSource<std::remove_cvref_t<Arg>> signalOf(std::shared_ptr<Sender> sender, void (Owner::*signal)(Arg))
{
    using T = std::remove_cvref_t<Arg>;
    return [sender = std::move(sender), signal](QObject* context, std::function<void(const T&)> listener) {
        QObject::connect(sender.get(), signal, context, std::move(listener));
    };
}

template <typename T> class SignalElement : public ValueElement<AsyncValue<T>>
{
public:
    SignalElement(ProviderContainer& container, const ProviderBase& identity,
        std::function<SignalSource<T>(Ref&)> create)
        : ValueElement<AsyncValue<T>>(container, identity)
        , m_create(std::move(create))
    { }

protected:
    void build() override
    {
        this->setValue(AsyncValue<T>::loading());
        // The connection lives as long as this context: dropping the value disconnects it.
        m_context = std::make_unique<QObject>();
        m_create(this->ref())(
            m_context.get(), [this](const T& value) { this->setValue(AsyncValue<T>::data(value)); });
        this->ref().onDispose([this] { m_context.reset(); });
    }

private:
    std::function<SignalSource<T>(Ref&)> m_create;
    std::unique_ptr<QObject> m_context;
};

template <typename T>
class SignalProvider
    : public ProviderKind<SignalProvider<T>, SignalElement<T>, std::function<SignalSource<T>(Ref&)>>
{
public:
    using Value = AsyncValue<T>;
    using ProviderKind<SignalProvider<T>, SignalElement<T>,
        std::function<SignalSource<T>(Ref&)>>::ProviderKind;
};
