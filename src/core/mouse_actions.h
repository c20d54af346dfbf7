// The mouse command menu's entries as the program runs them; the screen
// layer reaches them through its links (core/layer_links.cpp).
#pragma once

// The action of entry 0..31 of the mouse command menu.
void run_mouse_menu_entry(int entry);
// The label of entry 0..31, 8 characters at most ("" outside).
const char* mouse_menu_label(int entry);
