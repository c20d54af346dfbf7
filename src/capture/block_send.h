// The marked block sent to the server as typed lines, or kept in the memo
// file, from the " Envoyer ce bloc : " menu.
#pragma once
#include <cstdint>
#include <string>

extern uint8_t block_annotated;  // each line goes after the annotation text

// The annotation text of the settings record (at most 18 characters).
std::string annotation_text();

// The menu run after a block was marked.
void block_menu();
// Sends block_buffer to the line, one line at a time after the echo of the
// previous one, each cut at the right limit of the server's echo line.
void send_block();
