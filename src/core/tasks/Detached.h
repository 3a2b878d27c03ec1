#pragma once

// Starting a task that nobody awaits: from a click, a timer or a listener.
//   runDetached(controller->deleteArea(id), lcProjectScreen, "[Project] Delete area failed:");
//   runDetached(showSheet(), lcHome, "[Home] Sheet failed:", [live] { live->resume(); });
// QCoro keeps an exception of a task nobody awaits and drops it with the task, so without this a failure
// vanishes without a trace. The failure is logged in the caller's category, and `onEnd` runs however the
// task ends, so that whatever the caller paused is resumed.

#include <QCoroTask>
#include <QLoggingCategory>

#include <exception>
#include <functional>

using LogCategory = const QLoggingCategory& (*)();

namespace detail {
void logDetachedFailure(LogCategory category, const char* what, const char* reason);
}

template <typename T>
void runDetached(
    QCoro::Task<T> task, LogCategory category, const char* what, std::function<void()> onEnd = {})
{
    [](QCoro::Task<T> running, LogCategory logCategory, const char* label,
        std::function<void()> end) -> QCoro::Task<> {
        try {
            co_await running;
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
