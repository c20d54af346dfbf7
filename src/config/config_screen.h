// The main configuration screen and its editor (ALT-S).
#pragma once

// The box, title and labels.
void show_config_screen();
// Every current value of the main screen.
void show_config_values();
// Runs the editor until the user leaves it; each change sets config_dirty.
void edit_config();
