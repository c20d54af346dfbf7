// The macro editor (ALT-M).
#pragma once

// Draws the macro screen, lists the ten macros and runs the editor; each
// change sets config_dirty. The caller saves the screen and the record.
void edit_macros();
