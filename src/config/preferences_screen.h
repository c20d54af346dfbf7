// The user preferences screen: sounds, music, resume, colours, bell, flow
// control, dial timing and the terminal's colours.
#pragma once

// Draws the preferences over the terminal screen the caller saved, runs
// the editor until ESC and brings the running switches in line.
void edit_preferences();
