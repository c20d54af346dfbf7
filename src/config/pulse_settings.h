// The pulse-dialing timings of a Minitel that cannot dial by itself.
#pragma once

// Draws the timing screen over the terminal area, changes the four timings
// with F1..F8 until ESC, then writes the record back (with the error notice
// when that fails). The caller restores the screen.
void edit_pulse_settings();
