// Where a session recording goes: a file of its own, made new, so that
// recording never replaces or follows anything already there.
#pragma once
#include <ctime>
#include <string>

namespace host {

// The file named by ZOKA_CAST; empty when unset.
std::string cast_path_from_environment();

// The name a recording started by the key gets, from its local start
// time: zoka-AAAAMMJJ-HHMMSS.cast.
std::string cast_file_name(std::time_t start);

// Creates `wanted` for writing, or when that name is taken (a file, a
// folder, any link, even a dangling one), the first free of NAME-1.cast,
// NAME-2.cast... (the number goes before the extension). Returns the
// descriptor and sets `path`; -1 with `error` (UTF-8) when none could be
// made.
int create_cast_file(const std::string& wanted, std::string& path, std::string& error);

}  // namespace host
