#pragma once

#include <QString>

#include <exception>
#include <type_traits>
#include <variant>

#include "model/Result.h"
#include "model/RowError.h"

// The edge between this device's database (and the row readers) and everything above it: what a step
// throws there becomes an Error, so that controllers answer failures as values and no screen catches.
//   const Result<std::monostate> written = localStep("write", [&] { m_deps.projects->updateProject(p); });
// The code names the step that failed ("write", "read"); an unreadable row keeps "row" and its column,
// as tryRead answers it. The message is the exception's own text, the one screens show and log.
inline Error localFailure(const char* code, const std::exception& exception)
{
    if (const auto* row = dynamic_cast<const RowError*>(&exception))
        return Error{QStringLiteral("row"), QString::fromUtf8(row->what()), row->column()};
    return Error{QString::fromLatin1(code), QString::fromUtf8(exception.what()), {}};
}

// A coroutine's steps cannot go in here; it catches around its awaits and answers localFailure.
template <class F> auto localStep(const char* code, F&& step)
{
    using Value = std::invoke_result_t<F&>;
    using Answer = Result<std::conditional_t<std::is_void_v<Value>, std::monostate, Value>>;
    try {
        if constexpr (std::is_void_v<Value>) {
            step();
            return Answer(std::monostate{});
        } else {
            return Answer(step());
        }
    } catch (const std::exception& exception) {
        return Answer(localFailure(code, exception));
    }
}
