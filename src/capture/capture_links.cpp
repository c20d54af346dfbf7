#include "capture/capture_links.h"

CaptureLinks capture_links;
