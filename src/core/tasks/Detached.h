#pragma once

// Starting a task that nobody awaits: from a click, a timer or a listener.
//   runDetached(controller->deleteArea(id), lcProjectScreen, "[Project] Delete area failed:");
//   runDetached(showSheet(), lcHome, "[Home] Sheet failed:", [live] { live->resume(); });
// QCoro keeps an exception of a task nobody awaits and drops it with the task, so without this a failure
// vanishes without a trace. The failure is logged in the caller's category, and `onEnd` runs however the
// task ends, so that whatever the caller paused is resumed. A task that answers a Result fails by value
// as well: a failed Result is logged the same way.

#include <QCoroTask>
#include <QLoggingCategory>
#include <QString>

#include <exception>
#include <functional>
#include <type_traits>

#include "model/Result.h"

using LogCategory = const QLoggingCategory& (*)();

namespace detail {
void logDetachedFailure(LogCategory category, const char* what, const char* reason);
void logDetachedFailure(LogCategory category, const char* what, const Error& error);

template <typename T> struct IsResult : std::false_type
{
};
template <typename T> struct IsResult<Result<T>> : std::true_type
{
};
} // namespace detail

// A task that logs its own failure, where it knows what failed: run detached through this, its failed
// Result is not logged again; an exception that escapes it still is.
//   runDetached(loggedItself(handler->refresh()), lcLive, "[Live] Refresh failed:");
template <typename T> QCoro::Task<> loggedItself(QCoro::Task<T> task)
{
    co_await task;
}

template <typename T>
void runDetached(
    QCoro::Task<T> task, LogCategory category, const char* what, std::function<void()> onEnd = {})
{
    [](QCoro::Task<T> running, LogCategory logCategory, const char* label,
        std::function<void()> end) -> QCoro::Task<> {
        try {
            if constexpr (detail::IsResult<T>::value) {
                const T result = co_await running;
                if (!result)
                    detail::logDetachedFailure(logCategory, label, result.error());
            } else {
                co_await running;
            }
        } catch (const std::exception& error) {
            detail::logDetachedFailure(logCategory, label, error.what());
        } catch (...) {
            detail::logDetachedFailure(logCategory, label, "unknown failure");
        }
        if (end) {
            end();
        }
    }(std::move(task), category, what, std::move(onEnd));
}
