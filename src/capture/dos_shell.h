// The DOS shell (ALT-J): one command, or the command interpreter.
#pragma once

// Returns when the command (or the interpreter) has ended.
void dos_shell();
