// ALT-X: leaving the program.
#pragma once

// Asks "Sortir du programme"; on yes closes the line (a call stays up),
// gives back the vectors and sets quit_requested.
void exit_dialog();
