// System error codes as the program's interface says them (in French).
#pragma once
#include <string>

namespace host {

// The French wording of an errno value; one that has none is named by
// its number.
std::string system_error_text(int error);

}  // namespace host
