// host/ at a glance: the Linux side under the emulated PC: the event loop
// and clock, the wires behind the serial ports, the built-in modems, the
// network protocols, the printers, the sound and the host terminal, one
// folder a family. Each line is a module's header. Code includes the module
// it uses, not this list; the include check (tests/layers) fails when a
// header of host/ is missing here.
#pragma once

// Shared by every family
#include "host/child_program.h"      // the command interpreter run as a child
#include "host/clock.h"              // real and simulated time
#include "host/event_loop.h"         // the one poll() loop: descriptors, timers, wake-up
#include "host/pc_host.h"            // the emulated PC's view of the host
#include "host/shared_library.h"     // calls taken from a library opened on first use
#include "host/system_error_text.h"  // errno values in French

// line/: the wire behind each serial port
#include "host/line/ascii_line.h"        // host text as plain ASCII for the screen
#include "host/line/backend_factory.h"   // the wire of each port, chosen by ZOKA_COMn
#include "host/line/byte_ring.h"         // the bounded byte FIFO
#include "host/line/call_line.h"         // a line whose call is placed from the loop
#include "host/line/call_target.h"       // what a dial may name besides telnet hosts
#include "host/line/exec_line.h"         // exec:COMMAND, a child process as the peer
#include "host/line/fd_stream.h"         // a non-blocking descriptor with bounded rings
#include "host/line/listen_line.h"       // listen:PORT, calls answered
#include "host/line/loop_line.h"         // loop:, what is sent comes back
#include "host/line/marked_errors.h"     // parity, framing and break marks of a device
#include "host/line/paced_line.h"        // ZOKA_PACING, bytes at the UART's rate
#include "host/line/pty_line.h"          // pty:, a pseudo-terminal
#include "host/line/recalling_line.h"    // a line called again without a restart
#include "host/line/rlogin_line.h"       // rlogin:, a connection to an rlogin server
#include "host/line/socket_call_line.h"  // tcp: and rlogin: as the modem dials them
#include "host/line/socket_line.h"       // telnet: and tcp: made at start
#include "host/line/ssh_line.h"          // ssh:, a shell channel with a pty
#include "host/line/stream_line.h"       // the backends whose wire is one descriptor
#include "host/line/tty_line.h"          // a real serial device
#include "host/line/tty_termios.h"       // raw mode, speed and format of a device
#include "host/line/ws_line.h"           // ws:// and wss://, a WebSocket as a line

// modem/: the built-in modems and the phonebook
#include "host/modem/dial_outcome.h"       // what a dial string reaches, what a dial gives
#include "host/modem/hayes_modem.h"        // the built-in Hayes-compatible modem
#include "host/modem/hayes_parser.h"       // AT command lines gathered and split
#include "host/modem/hayes_profile.h"      // switches, S-registers and factory values
#include "host/modem/hayes_results.h"      // result words in words or digits
#include "host/modem/kxtel_line.h"         // kxtel:, the V23 card as a device
#include "host/modem/minitel_device.h"     // minitel:, a Minitel used as the modem
#include "host/modem/phone_call.h"         // a call for a device that dials itself
#include "host/modem/phonebook.h"          // which host a telephone number reaches
#include "host/modem/phonebook_entries.h"  // lines with a name and settings
#include "host/modem/phonebook_import.h"   // other terminals' dialing lists imported

// net/: the network protocols and the libraries behind them
#include "host/net/net_address.h"      // HOST[:PORT] as users type it
#include "host/net/nettle_library.h"   // the nettle calls of the WebSocket upgrade
#include "host/net/openssl_library.h"  // the OpenSSL calls of wss://
#include "host/net/password_prompt.h"  // a password or a question before the screen is taken
#include "host/net/rlogin_protocol.h"  // the rlogin protocol as a client speaks it
#include "host/net/ssh_host_key.h"     // the server's host key against known_hosts
#include "host/net/ssh_library.h"      // the libssh calls of ssh: lines
#include "host/net/ssh_target.h"       // ssh:[user@]host[:port] as typed
#include "host/net/tcp_connector.h"    // a TCP connection that never blocks the loop
#include "host/net/telnet_codec.h"     // telnet escaping and option negotiation
#include "host/net/tls_client.h"       // the client side of TLS, certificate checked
#include "host/net/ws_frame_gate.h"    // a WebSocket server's frames followed to its pings
#include "host/net/ws_handshake.h"     // the HTTP/1.1 upgrade to a WebSocket
#include "host/net/ws_url.h"           // ws:// and wss:// URLs as typed
#include "host/net/wslay_library.h"    // the wslay calls of WebSocket lines

// print/: the printers behind the emulated printer device
#include "host/print/ansi_picture.h"      // a screen picture as ANSI art or text
#include "host/print/console_font.h"      // a Linux console font to draw CP437
#include "host/print/png_library.h"       // the libpng calls of PNG pictures
#include "host/print/png_picture.h"       // a screen picture as a PNG image
#include "host/print/printers.h"          // the host's printers, chosen by ZOKA_PRINTER
#include "host/print/videotex_picture.h"  // a Videotex page as a Minitel shows it
#include "host/print/zlib_library.h"      // the zlib calls that read console fonts

// audio/: the speaker heard on the host
#include "host/audio/alsa_pcm.h"        // the default ALSA playback device
#include "host/audio/sdl_library.h"     // the SDL2 audio calls, loaded on first sound
#include "host/audio/sdl_speaker.h"     // the speaker through ALSA or SDL2
#include "host/audio/speaker_output.h"  // the sound device and the WAV recording
#include "host/audio/square_wave.h"     // a band-limited square wave
#include "host/audio/wav_recorder.h"    // ZOKA_WAV, what the speaker played

// terminal/: the program on the host terminal
#include "host/terminal/cast_file.h"          // where a session recording goes, a new file
#include "host/terminal/cast_format.h"        // the asciinema v2 file format
#include "host/terminal/cast_writer.h"        // a recording written by a thread of its own
#include "host/terminal/colours.h"            // PC attributes as SGR colours
#include "host/terminal/exit_picture.h"       // the screen left behind at exit
#include "host/terminal/frame.h"              // a picture of the emulated screen
#include "host/terminal/glyphs.h"             // CP437 cells as UTF-8
#include "host/terminal/headless_frontend.h"  // the front-end of in-process tests
#include "host/terminal/host_tty.h"           // the terminal's modes and their restoration
#include "host/terminal/key_decoder.h"        // key bytes into PC keys
#include "host/terminal/key_tables.h"         // scan and BIOS codes of each key
#include "host/terminal/mosaic_glyphs.h"      // Videotex mosaics and greys as Unicode
#include "host/terminal/mouse_feed.h"         // mouse reports into the mouse driver
#include "host/terminal/osc52.h"              // a copied block to the clipboard
#include "host/terminal/pc_key.h"             // a key as the PC keyboard gives it
#include "host/terminal/screen_dump.h"        // the screen as text for tests
#include "host/terminal/screen_renderer.h"    // only the changed cells drawn
#include "host/terminal/teletype_stdout.h"    // DOS standard output through the teletype
#include "host/terminal/terminal_frontend.h"  // keys in, screen out, lazy take-over
#include "host/terminal/terminal_signals.h"   // signals that concern the terminal
