#include "support/TestLog.h"

Q_LOGGING_CATEGORY(lcTest, "vorda.test")
