// The dialing directory editor: the sixteen entries on one screen.
#pragma once

// Draws the directory screen, runs the editor until ESC, then writes the
// record back (with the error notice when that fails). Called from the
// dialing directory.
void edit_directory();
