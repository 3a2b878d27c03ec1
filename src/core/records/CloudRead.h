#pragma once

// How a screen's last read of the cloud went. The screen shows what the device holds all the same; while
// the cloud is not answering that may be out of date, and a retry reads it again.
enum class CloudRead { answered, notAnswering, failed };
