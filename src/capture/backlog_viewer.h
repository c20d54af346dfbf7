// The replay viewer of the back-log (ALT-U) and its save to a file.
#pragma once

// Shows the held back-log page by page; returns when the user leaves (a
// block marked in it opens the block menu).
void backlog_viewer();
// Asks for a file name and appends the held bytes to it, oldest first.
void backlog_save();
