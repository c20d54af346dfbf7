// The batch protocols and JMODEM as the menus call them. The ZMODEM,
// YMODEM batch and JMODEM modules define these functions.
#pragma once

// Batch receive and send choice.
constexpr int kBatchZmodem = 0;
constexpr int kBatchYmodem = 1;

// Receives one or more files into the download folder; names come from the
// sender. mode: kBatchZmodem or kBatchYmodem.
void batch_receive(int mode);
// The ZMODEM receive started by the terminal's detector.
void zmodem_receive(int from_menu);

// Asks for the names (wildcards allowed) and sends them. choice:
// kBatchZmodem or kBatchYmodem (a ZMODEM answer gets ZMODEM either way).
void batch_send(int choice);

// JMODEM on a file the menu opened (and closes afterwards); the name is in
// transfer_file_name. The receive is true when the whole file came.
void jmodem_send(int handle);
bool jmodem_receive(int handle);
