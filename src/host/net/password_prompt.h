// A password typed on the controlling terminal with echo off. Only for the
// time before the screen is taken over: it blocks until Enter.
#pragma once
#include <optional>
#include <string>

namespace host {

// nullopt when there is no terminal to ask on (or reading failed).
std::optional<std::string> ask_password(const std::string& prompt);

// Overwrites the text before it goes away.
void wipe(std::string& secret);

}  // namespace host
