// Runs a UART trace: a small text script of wire bytes pushed in, register
// accesses with the values expected, modem input changes, and the
// interrupts and line events expected out. One command per line:
//
//   com N               use COM N (default 1) with a fresh test line
//   detach / attach     take the line away (chip absent) or give it back
//   push 41 'AB'        bytes arrive on the wire (hex, or quoted text)
//   serve               the UART exchanges with its line (as after a pump)
//   out R VV            write VV to register R (offset 0..7 from the base)
//   in R VV | in R *    read register R, expecting VV (or anything)
//   cts|dsr|dcd|ri 0|1  set a modem input (seen at the next serve)
//   room N | room any   bytes the line accepts before refusing
//   refuse 0|1          the line's write fails although it reports room
//   sent 41 'AB'        bytes the line got since the last `sent` ("sent" alone: none)
//   irq N               interrupts taken since the last `irq` check
//   event TEXT          the next line event ("dtr=1 rts=1", "format 9600 8N1")
//   events none         no line event left
//
// After every command pending interrupts are delivered to a handler that
// only counts and acknowledges (it never touches the UART). '#' starts a
// comment.
#pragma once
#include <string>

namespace zoka_test {

// "" when the trace passed, else "line N: what went wrong".
std::string run_uart_trace(const std::string& script);

}  // namespace zoka_test
