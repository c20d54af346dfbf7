// Empty until the memo file is built: ALT-K writes nothing.
#include "capture/memo.h"

void memo_screen() {}
