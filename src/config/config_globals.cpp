// The one in-memory settings record and its change flag.
#include "config/config_block.h"

ConfigBlock config{};
bool config_dirty = false;
