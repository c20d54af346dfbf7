// What an ATD dial string reaches, and what one dial of a number gives.
// A phonebook entry may, in front of its host, list result words that
// successive dials of that number answer, so that a dialer can be tried
// against every answer a telephone line gives:
//   555 busy,busy,127.0.0.1:2323   first two dials BUSY, then the host
//   556 no-dialtone                every dial NO DIALTONE
//   557 busy,ws://127.0.0.1:8182/  a WebSocket (ssh: likewise) after BUSY
// Words: busy, no-answer, no-carrier, no-dialtone, voice, error. The n-th
// dial of a number takes the n-th item; the last item repeats.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "host/modem/hayes_results.h"
#include "host/net/net_address.h"
#include "pc/charsets.h"

namespace host {

// What an ATD dial string reaches: a number from the phonebook, or a
// host[:port] typed directly ("ATDTbbs.example.org:2323", "ATD10.0.0.2").

// The dial string without the leading tone/pulse modifier (one T or P, as
// every Hayes modem takes it), the trailing ';' and surrounding spaces.
std::string_view clean_dial_string(std::string_view dial);

// nullopt: a number that is not in the phonebook, or nothing to dial.
std::optional<NetAddress> dial_target(std::string_view dial, std::string_view phonebook);

struct DialOutcome {
  std::optional<HayesResult> result;  // answered at once with this word
  std::optional<NetAddress> address;  // else the host to connect to
  std::string line;                   // or an ssh: or ws:// line to call
  std::string reason;                 // why nothing can be reached
  // The phonebook entry's settings for the call (-1, nullopt: none).
  int emulation = -1;
  std::optional<pc::LineCharset> charset;
};

// The result word a phonebook item names, nullopt for anything else.
std::optional<HayesResult> named_result(std::string_view item);

// The outcome of the dial of `dial` counted `attempt` (0 for the first)
// with the phonebook text `phonebook`: a number, or the start of an
// entry's name ("ATDT pirate"). Nothing to reach is NO CARRIER with a
// reason.
DialOutcome dial_outcome(std::string_view dial, std::string_view phonebook, unsigned attempt);

}  // namespace host
