// The main configuration screen and its editor (ALT-S), and the two
// screens reached from it: the preferences and the port addresses.
#pragma once

// The box, title and labels.
void show_config_screen();
// Every current value of the main screen.
void show_config_values();
// Runs the editor until the user leaves it; each change sets config_dirty.
void edit_config();

// The user preferences screen (sounds, music, resume, colours, bell, flow
// control, dial timing and the terminal's colours): draws them over the
// terminal screen the caller saved, runs the editor until ESC and brings
// the running switches in line.
void edit_preferences();

// The port address panel (base address and IRQ of COM1..COM4): puts back
// the screen the caller saved (and saves it again), draws the panel and
// runs its editor until ESC. The caller applies and saves.
void edit_port_addresses();
