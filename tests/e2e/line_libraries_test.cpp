// The built program on a line that needs neither SSH nor TLS nor
// WebSocket: none of their libraries (nor the sound library) is in its
// memory; the lines that use them load them when called (their own tests).
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/tmux_session.h"

namespace {

TEST(LineLibrariesInTmux, NoneIsLoadedUntilALineNeedsIt) {
  zoka_test::TmuxSession session(zoka_test::zoka_binary(), {"ZOKA_COM3=loop"});
  ASSERT_TRUE(session.wait_for("ALT-Z")) << session.capture();
  const std::string pid = session.pane_format("#{pane_pid}");
  std::ifstream maps("/proc/" + pid + "/maps");
  ASSERT_TRUE(maps) << pid;
  std::string mapped((std::istreambuf_iterator<char>(maps)), std::istreambuf_iterator<char>());
  EXPECT_NE(mapped.find("/zoka"), std::string::npos) << "not the program's maps: " << pid;
  for (const char* library :
       {"libssh.so", "libssl.so", "libcrypto.so", "libwslay.so", "libgssapi_krb5.so", "libSDL2"}) {
    EXPECT_EQ(mapped.find(library), std::string::npos) << library;
  }
}

}  // namespace
