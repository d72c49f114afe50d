#pragma once

#include "store/plant_store.h"

namespace verdany {

// The store on the application's folder among the user's data (`appFolder` under $XDG_DATA_HOME),
// which it creates with any missing parents; a failure to create it is left to the store's reads and
// writes.
PlantStore storeAtLaunch();

}  // namespace verdany
