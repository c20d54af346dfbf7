// The wire behind a port of the driver, for what only the line itself can
// tell (why a call failed, where another program attaches).
#pragma once
#include "pc/line_backend.h"

// The backend of the UART model at `port`'s address; nullptr when none.
const pc::LineBackend* port_backend(int port);
