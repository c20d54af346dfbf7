// The batch receive session on any link, as batch_receive runs it on the
// line port (the batch window already drawn).
#pragma once
#include "transfer/zmodem/zmodem_link.h"

// mode: kBatchZmodem or kBatchYmodem. True when the session ended cleanly.
bool batch_receive_files(int mode, ZmLink& link);
