#include "transfer/batch/batch_send_list.h"

#include <sstream>

#include "pc/dos_files.h"

ListResult list_send_files(const char* typed, std::vector<std::string>& paths) {
  paths.clear();
  std::istringstream words(typed);
  std::string word;
  while (words >> word) {
    const size_t cut = word.find_last_of("\\:/");
    const std::string folder = cut == std::string::npos ? "" : word.substr(0, cut + 1);
    pc::DosFindData found;
    for (bool more = pc::dos_find_first(word.c_str(), found); more;
         more = pc::dos_find_next(found)) {
      if (paths.size() == kMaxSendFiles) return ListResult::too_many;
      paths.push_back(folder + found.name);
    }
  }
  return paths.empty() ? ListResult::none : ListResult::ok;
}
