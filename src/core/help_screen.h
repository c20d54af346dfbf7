// The help screen (ALT-Z): every command key on one page.
#pragma once

// Shows the page over a saved screen until a key (or, with a mouse, the
// right button) is pressed, puts the screen back and runs that key as a
// command: a command key pressed on the help screen takes effect at once.
void show_help();

// Draws the page only (the companion module line when one was found).
void draw_help_page();
