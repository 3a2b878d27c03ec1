#pragma once

#include <variant>

#include "model/Result.h"

// The outcome of one backend call: a value, or the Error that the backend or the network gave.
template <typename T = std::monostate> using BackendResult = Result<T>;

using BackendStatus = BackendResult<>;
