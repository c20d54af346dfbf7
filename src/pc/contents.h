// pc/ at a glance: the emulated PC the program runs on, device by device,
// and the DOS services over the host. Each line is a module's header. Code
// includes the module it uses, not this list; the include check
// (tests/layers) fails when a header of pc/ is missing here.
#pragma once

// Where the PC meets the host
#include "pc/clipboard.h"          // text offered to the host's clipboard
#include "pc/host_window.h"        // window rows, the row that gives way, what a server is told
#include "pc/line_backend.h"       // the wire behind a UART (device, modem, socket, pty...)
#include "pc/line_question.h"      // a question a line asks during a call
#include "pc/local_clock.h"        // local time of day in microsecond steps
#include "pc/machine.h"            // the clock and the service points of host events
#include "pc/printer.h"            // the printer behind the DOS printer handle
#include "pc/session_recording.h"  // the key's switch of the host's session recording

// The board
#include "pc/bios_data.h"  // BIOS data area fields
#include "pc/cpu.h"        // interrupt flag and vector table
#include "pc/io_bus.h"     // I/O port space
#include "pc/pic.h"        // 8259 interrupt controller
#include "pc/speaker.h"    // port 61h and timer 2's tone
#include "pc/timer.h"      // 8253 timer and the BIOS ticks

// Devices
#include "pc/keyboard.h"      // keyboard controller and int 16h
#include "pc/kxtel_device.h"  // the KxTel V23 modem card
#include "pc/mouse_driver.h"  // int 33h mouse driver
#include "pc/receive_pace.h"  // a received-byte speed the server asks for
#include "pc/uart.h"          // 8250/16450 UART
#include "pc/video.h"         // text video memory and int 10h

// Characters
#include "pc/cell_looks.h"  // what a cell shows beyond CP437 (mosaics, DRCS)
#include "pc/charsets.h"    // the character sets a line may speak
#include "pc/cp437.h"       // code page 437 and the _cp437 texts

// DOS
#include "pc/dos.h"             // version, environment, stdout, exit, date and time
#include "pc/dos_files.h"       // file services over the host file system
#include "pc/dos_files_host.h"  // their shared helpers (errors, name texts, folding)
#include "pc/dos_program.h"     // EXEC of a program file, shared memory, the interpreter
