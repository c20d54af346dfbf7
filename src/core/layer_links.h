// Every upward link of the program in one place: the record each lower
// layer declares for what it needs of the layers above it (sound/,
// screen/, serial/, capture/, desk/) and the emulated PC's registrations
// of the program (the server's terminal type, the host window's rules).
#pragma once

// Sets them all; run first at start, before anything can call up.
void link_layers();
