#include "desktop/history_queue.h"

namespace verdany {

SerialQueue& historyQueue() {
    // Never destroyed: the quit drains it, and jobs handed over later still have a queue to run on.
    static SerialQueue* queue = new SerialQueue("verdany.storia");
    return *queue;
}

}  // namespace verdany
