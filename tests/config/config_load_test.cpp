// Loading the record from the program file at start.
#include <cstring>

#include "config_files.h"
#include "core/closing_screen.h"

using zoka_test::screen_text;

TEST_F(ConfigFileTest, LoadReadsTheRecordAndTheClosingBlock) {
  const ConfigLoadResult result = load_config();
  ASSERT_TRUE(result.ok) << result.message;
  const ConfigBlock expected = default_config(config.build_time);
  EXPECT_EQ(std::memcmp(&config, &expected, sizeof config), 0);
  EXPECT_EQ(loaded_closing_block(), closing_screen_block()) << "the block the build stored";
}

TEST_F(ConfigFileTest, AnUnreadableProgramShowsTheNoticeBeepsAndStopsStartUp) {
  struct Case {
    const char* what;
    std::string program;
  } cases[] = {
      {"missing file", dir_ + "/absent"},
      {"file without image", "/bin/true"},
  };
  for (const auto& c : cases) {
    clear_screen(0x07);
    tones.clear();
    config = ConfigBlock{};
    use_program(c.program);
    const ConfigLoadResult result = load_config();
    EXPECT_FALSE(result.ok) << c.what;
    EXPECT_NE(result.message.find(c.program), std::string::npos) << result.message;
    EXPECT_EQ(result.message.find('\n'), std::string::npos) << "one line";
    EXPECT_EQ(screen_text(10, 10, 21), "ERREUR:Impossible d'a") << c.what;
    EXPECT_EQ(read_attr_at(10, 10), 0x70);
    EXPECT_EQ(beeps_at(1360), 5) << c.what;
    const ConfigBlock zeros{};
    EXPECT_EQ(std::memcmp(&config, &zeros, sizeof config), 0) << "the record stays zero";
    EXPECT_FALSE(port_is_open(3));
  }
}
