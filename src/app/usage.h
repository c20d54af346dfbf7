// What `zoka --help` and `zoka --version` print.
#pragma once
#include <string>

std::string usage_text();
std::string version_text();

// The option asked for on the command line: "--help", "--version" or "".
std::string info_option(int argc, char** argv);
