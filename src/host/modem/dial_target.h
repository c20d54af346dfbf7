// What an ATD dial string reaches: a number from the phonebook, or a
// host[:port] typed directly ("ATDTbbs.example.org:2323", "ATD10.0.0.2").
#pragma once
#include <optional>
#include <string_view>

#include "host/net/net_address.h"

namespace host {

// The dial string without the leading tone/pulse modifier (one T or P, as
// every Hayes modem takes it), the trailing ';' and surrounding spaces.
std::string_view clean_dial_string(std::string_view dial);

// nullopt: a number that is not in the phonebook, or nothing to dial.
std::optional<NetAddress> dial_target(std::string_view dial, std::string_view phonebook);

}  // namespace host
