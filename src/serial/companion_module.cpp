// Until the parameter block exchange is built the module is never run, so
// ALT-D always falls back to the dialing directory.
#include "serial/companion_module.h"

bool run_companion() {
  return false;
}
