// A screen picture as plain text: UTF-8 rows, trailing blanks removed.
#pragma once
#include <string>

#include "pc/printer.h"

namespace host {

std::string text_picture(const pc::ScreenPicture& picture);

}  // namespace host
