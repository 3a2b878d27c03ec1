#pragma once

#include <QCoroTask>
#include <QLoggingCategory>

#include <exception>

Q_DECLARE_LOGGING_CATEGORY(lcHome)

// Starts a task nobody waits for; a failure is logged, never lost in the event loop.
template <typename T> void runDetached(QCoro::Task<T> task, const char* what)
{
    [](QCoro::Task<T> running, const char* label) -> QCoro::Task<> {
        try {
            co_await std::move(running);
        } catch (const std::exception& error) {
            qCWarning(lcHome) << label << error.what();
        }
    }(std::move(task), what);
}
