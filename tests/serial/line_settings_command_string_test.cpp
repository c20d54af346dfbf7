// Configured texts reach the line with their escapes and their timing.
#include <cstring>
#include <string>
#include <vector>

#include "pc/cp437.h"
#include "support/settings_session.h"

namespace {

class CommandStringTest : public zoka_test::SettingsSession {
 protected:
  void SetUp() override {
    SettingsSession::SetUp();
    config = default_config();
    apply_configuration();
    std::strcpy(saved_password_, password_text);
    // Each byte is stamped with the simulated time at which the line got it.
    host.on_pump([this] {
      while (arrivals_.size() < line.sent().size()) arrivals_.push_back(host.now_us());
      return false;
    });
  }
  void TearDown() override {
    std::strcpy(password_text, saved_password_);
    host.on_pump(nullptr);
    SettingsSession::TearDown();
  }

  // Sends `text`; returns what the line received and the time it took.
  std::string send(const char* text, uint64_t& elapsed_ms) {
    line.take_sent();
    arrivals_.clear();
    const uint64_t start = host.now_us();
    send_command_string(text);
    elapsed_ms = (host.now_us() - start) / 1000;
    pc::wait_until(host.now_us() + 5000);  // let the UART hand over the last byte
    arrival_ms_.clear();
    for (uint64_t t : arrivals_) arrival_ms_.push_back((t - start) / 1000);
    return line.take_sent();
  }

  std::vector<uint64_t> arrivals_;
  std::vector<uint64_t> arrival_ms_;
  char saved_password_[41];
};

}  // namespace

TEST_F(CommandStringTest, EscapesAndTheirCost) {
  std::strcpy(password_text, "pw");
  struct Case {
    const char* text;
    std::string sent;
    uint64_t ms;
  } cases[] = {
      {"AT^M", "AT\r", 30},         // a control pair costs 10 ms for both bytes
      {"x^", "x", 20},              // a lone caret at the end stops the text
      {"^a", "a", 20},              // the caret is dropped
      {"^^M", "\r", 20},            // ... and the next caret starts a pair
      {"^@^[^]", "@\x1b\x1d", 40},  // '@' lies below the control range
      {"^~z", "z", 520},            // the tilde after a dropped caret still waits
      {"x^&y", "xpwy", 50},         // the password, with its own 10 ms a byte
      {"", "", 0},
  };
  for (const auto& c : cases) {
    uint64_t ms = 0;
    EXPECT_EQ(send(c.text, ms), c.sent) << c.text;
    EXPECT_EQ(ms, c.ms) << c.text;
  }
}

TEST_F(CommandStringTest, TildesPauseHalfASecondAroundTheEscape) {
  uint64_t ms = 0;
  EXPECT_EQ(send("~~~+++~~~", ms), "+++");
  EXPECT_EQ(ms, 3030u);
  ASSERT_EQ(arrival_ms_.size(), 3u);
  EXPECT_GE(arrival_ms_[0], 1510u);
  EXPECT_LE(arrival_ms_[0], 1511u);
  EXPECT_GE(arrival_ms_[2] - arrival_ms_[0], 19u);
  EXPECT_LE(arrival_ms_[2] - arrival_ms_[0], 21u);
}

TEST_F(CommandStringTest, ThePasswordIsNotExpandedInsideItself) {
  std::strcpy(password_text, "a^&b^M");
  uint64_t ms = 0;
  EXPECT_EQ(send("^&", ms), "a&b\r");
  // Written without its NUL by a companion module, it still ends.
  std::memset(password_text, 'k', sizeof password_text);
  EXPECT_EQ(send("^&", ms), std::string(40, 'k'));
}

TEST_F(CommandStringTest, TheDefaultPasswordIsASentenceOf27Characters) {
  std::strcpy(password_text, saved_password_);
  EXPECT_EQ(std::strlen(password_text), 27u);
  uint64_t ms = 0;
  EXPECT_EQ(send("^&", ms).size(), 27u);
  EXPECT_EQ(ms, 280u);  // the caret's 10 ms, then 10 ms a character
}

TEST_F(CommandStringTest, ASevenBitLineGetsPlainLettersAndTheMacroKeepsItsAccents) {
  line_settings.data_bits = 7;
  std::strcpy(config.macros[0], "Été à Noël^M"_cp437);
  uint64_t ms = 0;
  EXPECT_EQ(send(config.macros[0], ms), "Ete a Noel\r");
  EXPECT_STREQ(config.macros[0], "Été à Noël^M"_cp437);
  line_settings.data_bits = 8;
  EXPECT_EQ(send("é"_cp437, ms), "\x82");
}
