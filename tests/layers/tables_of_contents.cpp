// Builds the layers' tables of contents, so that a header they list that
// has gone or no longer compiles alone fails the build.
#include "app/contents.h"
#include "base/contents.h"
#include "capture/contents.h"
#include "config/contents.h"
#include "desk/contents.h"
#include "input/contents.h"
#include "pc/contents.h"
#include "screen/contents.h"
#include "serial/contents.h"
#include "sound/contents.h"
#include "term/contents.h"
#include "transfer/contents.h"
