#pragma once

#include <QLoggingCategory>

// The category that tests pass where the code asks for the caller's own.
Q_DECLARE_LOGGING_CATEGORY(lcTest)
