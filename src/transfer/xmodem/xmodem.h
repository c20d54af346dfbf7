// Single-file XMODEM (128-byte blocks, checksum or CRC) and its 1 KB form
// shown as YMODEM, both ways, on a file the caller opened and closes.
#pragma once

constexpr int kXmodemBlock = 128;
constexpr int kYmodemBlock = 1024;

// 1 on success, 0 on failure.
int xmodem_receive(int block_size, int handle);
int xmodem_send(int block_size, int handle);
