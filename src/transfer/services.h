// Services shared by the transfers (and the ANSI music reader): the timed
// byte reader and the line purge, the short names shown and sent, file
// sizes and dates, the speed and time-left displays, and the name, handle
// and send mode the menus hand to the protocols.
#pragma once
#include <cstdint>
#include <ctime>

constexpr int kWaitTimeout = -1;
constexpr int kWaitUserAbort = -2;

// Waits for a byte on the line port for `periods` + 1 periods of
// `period_s` seconds, each ending when the seconds clock has moved on by
// period_s + 1. Returns the byte (0..255), kWaitTimeout, or kWaitUserAbort
// when Ctrl-X was typed (other keys are discarded).
int wait_byte(int period_s, int periods);
// The same wait that leaves the keys alone: kWaitUserAbort when
// `stop_asked` answers true (asked whenever something happens).
int wait_byte_unless(int period_s, int periods, bool (*stop_asked)());

// Reads and drops bytes until the line has been quiet for a 1-second period.
void purge_line();
// Drops what arrives until the line has been quiet for `quiet_us` (for
// `longest_us` at most, and not once the carrier is gone). Keys are left
// alone.
void drain_line_until_quiet(uint64_t quiet_us, uint64_t longest_us);
// After the user stopped a receive: drops what the sender still sends
// until the line has been quiet for a second and a half (30 s at most), so
// that no protocol byte reaches the terminal.
void drain_line_after_stop();
// Takes a waiting key: true when it is Ctrl-X, the transfers' stop key.
bool ctrl_x_pressed();

// --- what the menus hand to the protocols
constexpr int kNameBufferSize = 90;
// The name typed in the last prompt (or found by the command-line mode).
extern char transfer_file_name[kNameBufferSize];
// The open file of a ZOK or ASCII send (they close it themselves).
extern int transfer_handle;

// How the send prompt's name ended: "*" for a slow line with a small modem
// buffer, "$" for the other pacing.
enum SendMode : uint8_t { kSendPlain = 0, kSendSlow = 1, kSendDollar = 2 };

// Strips the "*" and then the "$" suffix (with the blanks around them) off
// a typed name, in place.
SendMode take_send_suffixes(char* name);
// Blanks off both ends, in place.
void trim_blanks(char* text);

// --- names
constexpr int kShortNameSize = 13;
// The short lower-case name of `path` (its last part, at most 12
// characters). Turns the path's '/' into '\' in place.
void transfer_name(char* destination, char* path);
// A leading dot becomes '!'; of the other dots only the first is kept.
void fix_dots(char* name);
// The local name of a name sent by a peer: its last part, with fix_dots;
// "." and ".." give an empty name; one longer than 12 characters is cut
// to 8 before its dot and 3 after it. `destination` holds kShortNameSize.
void received_name(const char* sent, char* destination);
// The name holds ".arc", ".zip", ".pak", ".zoo" or ".lzh".
bool is_archive_name(const char* name);

// --- files
// Makes the configured download folder when it is not there yet (a fresh
// account has none), as the receives that write into it start.
void make_download_folder();
// Size of the file at `path`, 0 when it cannot be opened.
int32_t existing_file_size(const char* path);
// Size of an open file as the file system knows it (0 on an error).
int32_t open_file_size(int handle);
// Modification time of an open file as seconds since 1970, 0 when unknown.
std::time_t open_file_time(int handle);
// Sets an open file's date and time words from a local time (seconds
// field left 0).
bool set_file_time(int handle, const std::tm& local);

// --- progress
// Characters per second between two readings of transfer_clock_us, shown
// at column 30, row 15; 0 (and nothing shown) with no bytes or less than a
// second. Whole seconds would make the time up to a second short and the
// speed more than the line can carry.
int32_t show_speed(uint64_t start_us, uint64_t now_us, int32_t bytes);
// The same speed without showing it.
int32_t transfer_speed(uint64_t start_us, uint64_t now_us, int64_t bytes);
// Keeps a remaining count: bytes <= 0 starts it at `total`, otherwise
// takes `bytes` off. Shows it at column 30, row 14 and the time left at
// column 30, row 16, unless the speed is 0 or the count went negative.
void show_remaining(int32_t speed, int32_t total, int32_t bytes);
// Shows the kept remaining count again with the time left at `speed`.
void show_remaining_again(int32_t speed);
// True at most once a quarter of a second: a block or a line that takes
// longer shows its progress that often as it passes.
bool progress_refresh_due();
// When the next refresh falls due, on the machine's clock (µs).
uint64_t progress_refresh_at();
// The seconds clock of the transfers (monotonic), and the same clock in
// microseconds for speeds.
uint32_t transfer_clock_s();
uint64_t transfer_clock_us();
