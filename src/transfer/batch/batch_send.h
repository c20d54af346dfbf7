// Batch send: the file list (the typed words with their wildcards) and the
// session over it.
#pragma once
#include <string>
#include <vector>

#include "transfer/zmodem/zmodem_link.h"

constexpr size_t kMaxSendFiles = 50;

enum class ListResult { ok, none, too_many };

// Every normal file matching a word of `typed` (split at blanks), as the
// word's folder part followed by the found name; a word matching nothing
// adds nothing.
ListResult list_send_files(const char* typed, std::vector<std::string>& paths);

// Runs the batch send over the list on `link` (the batch window already
// drawn). True when every file that could be opened was sent.
bool batch_send_files(int choice, const std::vector<std::string>& paths, ZmLink& link);
