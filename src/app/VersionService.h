#pragma once

#include <QCoroTask>

// Reads the running program's name, version and build number; keeps nothing and never fails.
namespace VersionService {
QCoro::Task<void> check();
}
