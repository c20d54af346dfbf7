// The dialing directory and its dialer (ALT-D without companion module).
#pragma once

void directory_dialog();
