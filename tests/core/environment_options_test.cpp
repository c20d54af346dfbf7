// The ZOKA switches for one run, the command interpreter and the program's
// own paths.
#include "core/environment_options.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/session.h"
#include "config/config_block.h"
#include "screen/screen.h"
#include "sound/music.h"

namespace {

struct Flags {
  uint8_t colour, sound, music;
};

Flags flags_after(const char* value) {
  screen_state.colour_active = 1;
  sound_effects_active = 1;
  ansi_music_active = 1;
  apply_zoka_options(value);
  return {screen_state.colour_active, sound_effects_active, ansi_music_active};
}

TEST(ZokaOptions, WordsClearTheirFlagsAnywhereInAnyCase) {
  struct Case {
    const char* value;
    Flags expected;
  };
  const Case cases[] = {
      {nullptr, {1, 1, 1}},        {"", {1, 1, 1}},
      {"mono,muet", {0, 0, 1}},    {"MuEt", {1, 0, 1}},
      {"nomusic;MONO", {0, 1, 0}}, {"xxNOMUSICxxMUETxxMONO", {0, 0, 0}},
      {"MON O", {1, 1, 1}},        {"MUSIC", {1, 1, 1}},
  };
  for (const auto& c : cases) {
    Flags got = flags_after(c.value);
    EXPECT_EQ(got.colour, c.expected.colour) << (c.value ? c.value : "(unset)");
    EXPECT_EQ(got.sound, c.expected.sound) << (c.value ? c.value : "(unset)");
    EXPECT_EQ(got.music, c.expected.music) << (c.value ? c.value : "(unset)");
  }
}

TEST(ZokaOptions, StoredConfigurationIsLeftAlone) {
  config = default_config();
  const ConfigBlock before = config;
  flags_after("mono,muet,nomusic");
  EXPECT_EQ(config.colour_display, before.colour_display);
  EXPECT_EQ(config.sound_effects, before.sound_effects);
  EXPECT_EQ(config.ansi_music, before.ansi_music);
}

TEST(ShellPath, ComspecOrCommandCom) {
  set_shell_path(nullptr);
  EXPECT_STREQ(shell_path, "COMMAND.COM");
  set_shell_path("");
  EXPECT_STREQ(shell_path, "COMMAND.COM");
  set_shell_path("C:\\DOS\\COMMAND.COM");
  EXPECT_STREQ(shell_path, "C:\\DOS\\COMMAND.COM");
  const std::string too_long(kPathSize, 'x');
  set_shell_path(too_long.c_str());
  EXPECT_STREQ(shell_path, "COMMAND.COM");
}

TEST(ProgramPaths, DirectoryEndsWithItsSeparator) {
  struct Case {
    const char* path;
    const char* dir;
  };
  const Case cases[] = {
      {"C:\\ZOKA\\ZOKA.EXE", "C:\\ZOKA\\"},
      {"C:ZOKA.EXE", "C:"},
      {"/usr/local/bin/zoka", "/usr/local/bin/"},
      {"zoka", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(set_program_paths(c.path));
    EXPECT_STREQ(program_path, c.path);
    EXPECT_STREQ(program_dir, c.dir);
  }
  const std::string too_long(kPathSize, 'x');
  EXPECT_FALSE(set_program_paths(too_long.c_str()));
}

}  // namespace

namespace {

// A scratch folder that goes away with the test.
struct ScratchDir {
  ScratchDir() {
    char pattern[] = "/tmp/zoka-core-XXXXXX";
    path = mkdtemp(pattern);
  }
  ~ScratchDir() { std::system(("rm -rf '" + path + "'").c_str()); }
  std::string path;
};

TEST(ProgramPaths, CompanionModuleOnlyWhenItsFileExists) {
  ScratchDir dir;
  ASSERT_TRUE(set_program_paths((dir.path + "/zoka").c_str()));
  find_companion_module();
  EXPECT_STREQ(companion_path, "");

  // Looked up without regard to case, as DOS names are.
  std::FILE* f = std::fopen((dir.path + "/zoka.dia").c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  find_companion_module();
  EXPECT_EQ(std::string(companion_path), dir.path + "/ZOKA.DIA");
}

}  // namespace
