// The sample dialing directory, keyboard macros and user mouse commands
// that ship in the default settings record.
#pragma once
#include "config/config_block.h"

void fill_sample_directory(ConfigBlock& block);
void fill_sample_macros(ConfigBlock& block);
void fill_mouse_commands(ConfigBlock& block);
