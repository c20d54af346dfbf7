// The memo file: copies of the screen and of marked blocks.
#pragma once

// ALT-K: appends the terminal area to the memo file.
void memo_screen();
