// transfer/ at a glance: the file transfer protocols, one folder a family,
// and what they all share at the top. Each line is a module's header. The
// layers above include the module they call, not this list, so that a
// change in one protocol rebuilds only its callers; the include check
// (tests/layers) fails when a header of transfer/ is missing here.
#pragma once

// Shared by every protocol
#include "transfer/crc16.h"          // CRC-16 of XMODEM-CRC and ZOK
#include "transfer/crc32.h"          // CRC-32 of ZMODEM
#include "transfer/download_file.h"  // a received file: its folder, numbered name, partial file
#include "transfer/file_crc.h"       // CRC-32 of what a file holds (resume checks)
#include "transfer/line_output.h"    // bytes to the line port, a full queue waited on
#include "transfer/rle.h"            // run-length coding of ZOK and JMODEM
#include "transfer/services.h"       // timed byte reader, names, file dates, speed and time left

// menus/: how a transfer is started and shown
#include "transfer/menus/command_line_send.h"  // SEND on the command line
#include "transfer/menus/protocol_menus.h"     // PgUp and PgDn
#include "transfer/menus/status_window.h"      // the framed progress window, four layouts

// ascii/: a text file sent as typed
#include "transfer/ascii/ascii_send.h"

// xmodem/: XMODEM and its 1 KB form, the YMODEM batch blocks
#include "transfer/xmodem/xmodem.h"                 // single-file send and receive
#include "transfer/xmodem/xmodem_bytes.h"           // control bytes, shared pieces
#include "transfer/xmodem/ymodem_batch_bytes.h"     // control bytes of the batch blocks
#include "transfer/xmodem/ymodem_batch_receiver.h"  // block 0, file blocks, retries

// zmodem/: the frame layer and both sides of a ZMODEM session
#include "transfer/zmodem/zmodem_frame.h"      // escaping, headers, subpackets
#include "transfer/zmodem/zmodem_link.h"       // the byte link (also under YMODEM batch)
#include "transfer/zmodem/zmodem_port_link.h"  // that link on the line port
#include "transfer/zmodem/zmodem_receiver.h"   // handshake, file loop, checked resume
#include "transfer/zmodem/zmodem_rle.h"        // run-length coded subpackets

// batch/: ZMODEM and YMODEM batch sessions as the menus run them
#include "transfer/batch/batch_file.h"       // a received file's header rules
#include "transfer/batch/batch_progress.h"   // the batch layout of the window
#include "transfer/batch/batch_protocols.h"  // the menus' entry points (and JMODEM's)
#include "transfer/batch/batch_receive.h"    // the receive session on any link
#include "transfer/batch/batch_send.h"       // the file list and the send session
#include "transfer/batch/batch_sender.h"     // the sending side both protocols share

// zok/: the line-oriented protocol of this program
#include "transfer/zok/zok.h"        // send, receive, line reader
#include "transfer/zok/zok_codec.h"  // packet lines, encodings, checks
#include "transfer/zok/zok_marks.h"  // marked packets between two copies

// jmodem/
#include "transfer/jmodem/jmodem_block.h"  // blocks: length, flags, number, check
#include "transfer/jmodem/jmodem_link.h"   // start sync, line reads and sends
