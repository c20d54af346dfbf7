// The path of the running executable as the kernel knows it: start-up
// finds the program image and the companion module beside it from there,
// wherever the shell found the program.
#pragma once
#include <string>

// The real path, or `first_word` when the kernel cannot tell.
std::string executable_path(const char* first_word);
