#pragma once

// A future provider: an asynchronous value, seen as AsyncValue<T> (loading, data or error).
//
//   const FutureProvider<bool> currentOnlineStatusProvider("currentOnlineStatusProvider",
//       ProviderLifetime::AutoDispose,
//       [](Ref& ref) -> QCoro::Task<bool> {
//           auto checking = ref.read(connectivityMonitorProvider)->checkConnectivity();
//           co_return isOnline(co_await checking);
//       });
//
// A thrown exception becomes the error state with its what() text.

#include <QCoroTask>

#include <exception>

#include "core/providers/AsyncValue.h"
#include "core/providers/ProviderKind.h"

template <typename T> class FutureElement : public ValueElement<AsyncValue<T>>
{
public:
    FutureElement(ProviderContainer& container, const ProviderBase& identity,
        std::function<QCoro::Task<T>(Ref&)> create)
        : ValueElement<AsyncValue<T>>(container, identity)
        , m_create(std::move(create))
    { }

protected:
    void build() override
    {
        // A result that arrives after the value was dropped or recomputed is thrown away.
        m_run = std::make_shared<int>(0);
        this->setValue(AsyncValue<T>::loading());
        complete(m_create(this->ref()), m_run, this);
    }

private:
    static QCoro::Task<> complete(QCoro::Task<T> task, std::weak_ptr<int> run, FutureElement* self)
    {
        std::optional<AsyncValue<T>> result;
        try {
            result = AsyncValue<T>::data(co_await std::move(task));
        } catch (const std::exception& e) {
            result = AsyncValue<T>::failure(QString::fromUtf8(e.what()));
        } catch (...) {
            result = AsyncValue<T>::failure(QStringLiteral("unknown error"));
        }
        if (run.expired()) {
            co_return;
        }
        self->setValue(std::move(*result));
    }

    std::function<QCoro::Task<T>(Ref&)> m_create;
    std::shared_ptr<int> m_run;
};

template <typename T>
class FutureProvider
    : public ProviderKind<FutureProvider<T>, FutureElement<T>, std::function<QCoro::Task<T>(Ref&)>>
{
public:
    using Value = AsyncValue<T>;
    using ProviderKind<FutureProvider<T>, FutureElement<T>,
        std::function<QCoro::Task<T>(Ref&)>>::ProviderKind;
};
