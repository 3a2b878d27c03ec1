/*
 * Turns a stream's events into the value of a provider element. The provider keeps the create
 * function and gives a copy to each element it makes; the element calls it in build, listens to
 * the stream it returns and sets its own value on each event or error.
 */
#pragma once

// A stream provider: the latest event of a stream, seen as AsyncValue<T> (loading until the first
// event, then data; an error event gives the error state).
//
//   const StreamProvider<SyncStatus> syncStatusProvider("syncStatusProvider", ProviderLifetime::AutoDispose,
//       [](Ref& ref) { return ref.watch(syncEngineProvider)->statusStream(); });

#include "core/providers/AsyncValue.h"
#include "core/providers/ProviderContainer.h"
#include "core/providers/Stream.h"

template <typename T> class StreamElement : public ValueElement<AsyncValue<T>>
{
public:
    StreamElement(
        ProviderContainer& container, const ProviderBase& identity, std::function<Stream<T>(Ref&)> create)
        : ValueElement<AsyncValue<T>>(container, identity)
        , m_create(std::move(create))
    { }

protected:
    void build() override
    {
        this->setValue(AsyncValue<T>::loading());
        // Assigning cancels the subscription of an earlier build, if one is still held. A
        // default-constructed stream gives an inactive subscription, so the value then stays at
        // loading. No context is needed, since the subscription is a member and ends with the
        // element.
        m_subscription
            = m_create(this->ref())
                  .listen(
                      nullptr, [this](const T& value) { this->setValue(AsyncValue<T>::data(value)); },
                      [this](const QString& error) { this->setValue(AsyncValue<T>::failure(error)); });
        // Stops events once the ref is disposed, even while the element itself lives on.
        this->ref().onDispose([this] { m_subscription.cancel(); });
    }

private:
    std::function<Stream<T>(Ref&)> m_create;
    StreamSubscription m_subscription;
};

template <typename T> class StreamProvider : public ProviderBase
{
public:
    using Value = AsyncValue<T>;
    using Element = StreamElement<T>;
    using Create = std::function<Stream<T>(Ref&)>;

    StreamProvider(QString name, ProviderLifetime lifetime, Create create)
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
        return {this, std::make_shared<StreamProvider>(name(), lifetime(), std::move(create))};
    }

private:
    Create m_create;
};
