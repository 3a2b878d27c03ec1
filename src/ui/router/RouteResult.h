#pragma once

// The result a pushed page hands back to whoever pushed it; awaited with co_await.

#include <QCoreApplication>
#include <QMetaObject>
#include <QVariant>

#include <coroutine>
#include <memory>

class RouteResult
{
public:
    // Resumes the waiting coroutine on the next turn of the event loop, not inside the pop.
    void complete(QVariant value)
    {
        if (m_done) {
            return;
        }
        m_done = true;
        m_value = std::move(value);
        if (auto waiter = std::exchange(m_waiter, {})) {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [waiter] { waiter.resume(); }, Qt::QueuedConnection);
        }
    }
    bool isDone() const { return m_done; }
    const QVariant& value() const { return m_value; }

    struct Awaiter
    {
        std::shared_ptr<RouteResult> result;
        bool await_ready() const noexcept { return result->m_done; }
        void await_suspend(std::coroutine_handle<> h) noexcept { result->m_waiter = h; }
        QVariant await_resume() const { return result->m_value; }
    };

private:
    bool m_done = false;
    QVariant m_value;
    std::coroutine_handle<> m_waiter;
};

inline RouteResult::Awaiter operator co_await(const std::shared_ptr<RouteResult>& result)
{
    return RouteResult::Awaiter{result};
}
