#include "store/plant_store.h"
