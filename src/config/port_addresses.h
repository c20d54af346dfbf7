// The port address panel: base address and IRQ of COM1..COM4.
#pragma once

// Puts back the screen the caller saved (and saves it again), draws the
// panel and runs its editor until ESC. The caller applies and saves.
void edit_port_addresses();
