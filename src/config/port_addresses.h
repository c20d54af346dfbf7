// The port address panel: base address and IRQ of COM1..COM4.
#pragma once

// Draws the panel with the current values (beside the configuration
// screen).
void show_port_address_panel();
