// Modem control and V23 switching, and the KxTel card line reset.
#pragma once
#include <cstdint>

#include "input/keyboard.h"

// The V23 channel is reversed (PC sends at 1200, receives at 75); cleared
// when the configuration is applied.
extern uint8_t v23_inverted;
// Local echo as it was before the reversal forced it on.
extern uint8_t saved_local_echo;

void initialise_modem();
// ALT-H: DTR dropped for half a second, then the hang-up string while the
// carrier stays.
void hang_up();
// ALT-I: asks the server to reverse the V23 channel, or puts it back.
void toggle_v23_inversion();
// The server sent ESC '9' 'l' on a V23 line: answer, reverse the channel
// and return the next byte taken from the line (0 when none is waiting).
uint8_t server_inversion_request();
// Hayes: sets the escape guard time to zero so that the next "+++" needs
// no silences around it.
void prepare_escape_guard();
void kxtel_line_reset();
// Waits until the transmit queue of `port` is empty, for at most the time
// its bytes take at the line speed and two seconds more.
void wait_transmit_drained(int port);
