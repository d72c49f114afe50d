#pragma once

#include "platform/serial_queue.h"

namespace verdany {

// The serial queue that writes history records and the save summary ("verdany.storia"), made on first
// use and kept to the end of the process.
SerialQueue& historyQueue();

}  // namespace verdany
