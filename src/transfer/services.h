// Services shared by the transfers (and the ANSI music reader): the timed
// byte reader and the line purge.
#pragma once

constexpr int kWaitTimeout = -1;
constexpr int kWaitUserAbort = -2;

// Waits for a byte on the line port for `periods` + 1 periods of
// `period_s` seconds, each ending when the seconds clock has moved on by
// period_s + 1. Returns the byte (0..255), kWaitTimeout, or kWaitUserAbort
// when Ctrl-X was typed (other keys are discarded).
int wait_byte(int period_s, int periods);

// Reads and drops bytes until the line has been quiet for a 1-second period.
void purge_line();
