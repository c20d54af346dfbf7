// Command-line send mode: "SEND XMODEM|YMODEM|ZOK file".
#pragma once

// What the send mode ends with, the program's exit status.
constexpr int kSendDone = 0;    // every file sent and confirmed by the receiver
constexpr int kSendUsage = 2;   // no file named, or a protocol it does not send
constexpr int kSendNoFile = 3;  // a file not found or not readable
constexpr int kSendFailed = 4;  // a transfer that failed, was stopped or not confirmed

// The program's own argument vector. -1 when the first argument is not
// SEND, otherwise one of the statuses above.
int command_line_send(int argc, char** argv);
