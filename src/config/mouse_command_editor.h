// The editor of the user's mouse commands (entries 16..31).
#pragma once

// Saves the screen, runs the editor until ESC, writes the record back
// (with the error notice when that fails) and restores the screen. Called
// from the mouse command menu.
void edit_mouse_commands();
