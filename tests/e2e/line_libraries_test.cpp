// The libraries of ssh and ws lines (libssh, nettle, OpenSSL, wslay) against the
// built program: none is in its memory while no line needs it, and one
// that is not installed fails the call with one line naming its package.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <link.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "support/program_copy.h"
#include "support/ssh_server.h"
#include "support/tmux_session.h"
#include "support/ws_server.h"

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
       {"libssh.so", "libssh-gcrypt.so", "libgcrypt.so", "libssl.so", "libcrypto.so", "libwslay.so",
        "libnettle.so", "libgssapi_krb5.so", "libSDL2", "libasound", "libpng", "libz.so"}) {
    EXPECT_EQ(mapped.find(library), std::string::npos) << library;
  }
}

// A copy of the program in a folder of its own, started from elsewhere,
// still opens libssh, nettle and OpenSSL when its line is called: an ssh: line to
// a real sshd and a wss:// line checked against the test certificate.
TEST(LineLibrariesInTmux, AMovedCopyCallsSshAndWssLines) {
  zoka_test::ProgramCopy copy([](ConfigBlock&) {});
  ASSERT_TRUE(copy.ok());
  const std::string program = "cd / && exec " + copy.path();

  zoka_test::SshServer ssh;
  if (!ssh.unavailable().empty()) GTEST_SKIP() << ssh.unavailable();
  ssh.trust_real_key();
  {
    zoka_test::TmuxSession session(
        program, {"HOME=" + ssh.home(),
                  "SSH_AUTH_SOCK=", "ZOKA_COM3=ssh:127.0.0.1:" + std::to_string(ssh.port())});
    ASSERT_TRUE(session.wait_for("Bienvenue sur le BBS de test")) << session.capture();
  }

  zoka_test::TestCertificate certificate("127.0.0.1");
  ASSERT_TRUE(certificate.ok());
  zoka_test::WsServer ws(certificate.certificate(), certificate.key());
  if (!ws.unavailable().empty()) GTEST_SKIP() << ws.unavailable();
  zoka_test::TmuxSession session(program, {"SSL_CERT_FILE=" + certificate.certificate(),
                                           "ZOKA_COM3=" + ws.base_url() + "/page"});
  EXPECT_TRUE(session.wait_for("fin")) << session.capture();
}

// The file the dynamic loader opens for `soname`.
std::string library_file(const char* soname) {
  void* library = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return "";
  link_map* map = nullptr;
  if (dlinfo(library, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr) return "";
  char* real = realpath(map->l_name, nullptr);
  const std::string file = real ? real : "";
  std::free(real);
  return file;
}

std::string output_of(const std::string& command) {
  std::string out;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  pclose(pipe);
  return out;
}

// Each library hidden in a mount namespace of its own (empty in place of
// the file), as on a machine without its package.
TEST(LineLibraries, OneNotInstalledFailsTheCallWithOneLineNamingItsPackage) {
  const std::string probe = "unshare -m sh -c \"mount --bind /dev/null '" +
                            library_file("libwslay.so.1") + "'\" 2>/dev/null";
  if (std::system(probe.c_str()) != 0) GTEST_SKIP() << "no mount namespace here";
  struct Case {
    const char* soname;
    const char* line;
    const char* package;
  };
  for (const Case& c : {Case{"libssh-gcrypt.so.4", "ssh:127.0.0.1", "libssh-gcrypt-4"},
                        Case{"libwslay.so.1", "ws://127.0.0.1:9/", "libwslay1"},
                        Case{"libnettle.so.8", "ws://127.0.0.1:9/", "libnettle8"},
                        Case{"libssl.so.3", "wss://127.0.0.1:9/", "libssl3"}}) {
    const std::string file = library_file(c.soname);
    ASSERT_FALSE(file.empty()) << c.soname;
    const std::string out =
        output_of("unshare -m sh -c \"mount --bind /dev/null '" + file + "' && ZOKA_COM3='" +
                  c.line + "' exec '" + zoka_test::zoka_binary() + "' </dev/null\"");
    const std::string expected = std::string("zoka: ZOKA_COM3=") + c.line + ": bibliothèque " +
                                 c.soname + " introuvable : installez le paquet " + c.package +
                                 "\n";
    EXPECT_NE(out.find(expected), std::string::npos) << out;
  }
}

}  // namespace
