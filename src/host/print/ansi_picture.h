// A screen picture as text: an ANSI art file (positioned rows with SGR
// colours and blink, automatic wrap off while drawing, and a SAUCE record)
// or plain text (UTF-8 rows, trailing blanks removed).
#pragma once
#include <ctime>
#include <string>

#include "pc/printer.h"

namespace host {

std::string ansi_picture(const pc::ScreenPicture& picture, std::time_t when);

std::string text_picture(const pc::ScreenPicture& picture);

// The 128-byte SAUCE record (with the SUB that precedes it) of a
// character picture of `cols` x `rows` cells whose data is `data_size`
// bytes long.
std::string sauce_record(uint32_t data_size, int cols, int rows, std::time_t when);

}  // namespace host
