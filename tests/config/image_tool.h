// Runs the zoka-image tool that the build uses, as a separate program.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <string>

inline std::string zoka_image_tool() {
  return std::string(ZOKA_BINARY_DIR) + "/zoka-image";
}

// Exit status of `zoka-image <command> <path>`.
inline int run_image_tool(const std::string& command, const std::string& path) {
  const std::string line = zoka_image_tool() + " " + command + " '" + path + "' 2>/dev/null";
  const int status = std::system(line.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// What `zoka-image record <path>` prints: the record found in the file.
inline std::string record_read_by_tool(const std::string& path) {
  const std::string line = zoka_image_tool() + " record '" + path + "'";
  std::string out;
  if (FILE* pipe = popen(line.c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}
