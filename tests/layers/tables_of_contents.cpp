// Builds the layers' tables of contents, so that a header they list that
// has gone or no longer compiles alone fails the build.
#include "config/contents.h"
#include "pc/contents.h"
#include "transfer/contents.h"
