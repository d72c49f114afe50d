/*
 * Passes on the machine's model name from the system information unchanged.
 */
#include "app/mac_model.h"

#include "platform/system_info.h"

namespace verdany {

std::string macModel() {
    return machineModelName();
}

}  // namespace verdany
