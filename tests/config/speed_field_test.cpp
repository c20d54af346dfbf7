// The record's 16-bit speed fields: what earlier builds stored reads and
// shows the same, the two fast speeds fit without moving anything, and a
// record goes back to its file byte for byte.
#include "config/speed_field.h"

#include <cstring>
#include <string>

#include "config/config_screen.h"
#include "config/directory_editor.h"
#include "config/user_settings_file.h"
#include "config_files.h"

using zoka_test::screen_text;

namespace {

constexpr size_t kSpeedOffset = 53;  // the record's baud_rate
constexpr size_t kFirstEntrySpeedOffset = 1176 + 43;

TEST(SpeedField, WhatEarlierRecordsHoldReadsAsItIs) {
  // The earlier list, and values outside it a damaged record or a
  // companion module may leave.
  for (uint32_t bauds :
       {75u, 300u, 1200u, 2400u, 4800u, 9600u, 19200u, 38400u, 57600u, 0u, 1234u, 14400u, 65535u}) {
    EXPECT_EQ(speed_of_field(static_cast<uint16_t>(bauds)), bauds) << bauds;
    EXPECT_EQ(speed_field(bauds), bauds) << bauds;
  }
}

TEST(SpeedField, TheFastSpeedsAreTheirLowSixteenBits) {
  const struct {
    uint32_t bauds;
    uint16_t field;
    uint32_t read_back;
  } cases[] = {
      {115200, 0xC200, 115200},
      {230400, 0x8400, 230400},
      // Not in the list: kept as the listed speed below, never as low bits
      // that read back slow (460800 would be 0800h, 2048 bauds).
      {460800, 0x8400, 230400},
      {150000, 0xC200, 115200},
      {65536, 0xE100, 57600},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(speed_field(c.bauds), c.field) << c.bauds;
    EXPECT_EQ(speed_of_field(speed_field(c.bauds)), c.read_back) << c.bauds;
  }
}

class StoredSpeedTest : public ConfigFileTest {
 protected:
  // The user's settings file as some build wrote it: the default record
  // with both speed fields set to `field`, written as bytes.
  void write_settings_with(uint16_t field) {
    ConfigBlock record = default_config();
    auto* bytes = reinterpret_cast<uint8_t*>(&record);
    for (size_t offset : {kSpeedOffset, kFirstEntrySpeedOffset}) {
      bytes[offset] = static_cast<uint8_t>(field);
      bytes[offset + 1] = static_cast<uint8_t>(field >> 8);
    }
    written_ = record;
    ASSERT_TRUE(write_user_settings(record));
  }
  ConfigBlock written_{};
};

}  // namespace

// Loaded, applied to the line, shown by the configuration screen and the
// directory editor, and saved again: every speed of the list, the earlier
// ones from the fields they always had.
TEST_F(StoredSpeedTest, EverySpeedReadsShowsAndRunsAndTheRecordGoesBackUnchanged) {
  const struct {
    uint16_t field;
    uint32_t bauds;
    const char* shown;
  } cases[] = {
      {75, 75, "75    "},         {300, 300, "300   "},       {1200, 1200, "1200  "},
      {2400, 2400, "2400  "},     {4800, 4800, "4800  "},     {9600, 9600, "9600  "},
      {19200, 19200, "19200 "},   {38400, 38400, "38400 "},   {57600, 57600, "57600 "},
      {0xC200, 115200, "115200"}, {0x8400, 230400, "230400"},
  };
  for (const auto& c : cases) {
    write_settings_with(c.field);
    config = ConfigBlock{};
    ASSERT_TRUE(load_config().ok);
    ASSERT_TRUE(settings_in_user_file);
    apply_configuration();
    EXPECT_EQ(line_settings.speed, c.bauds);
    EXPECT_EQ(line.format().baud, c.bauds);

    clear_screen(0x07);
    show_config_screen();
    show_config_values();
    EXPECT_EQ(screen_text(26, 4, 6), c.shown) << "configuration screen";
    press(kKeyEsc);
    edit_directory();  // ESC at once: nothing changed, nothing written
    EXPECT_EQ(screen_text(38, 4, 6), c.shown) << "directory editor";

    config_dirty = true;
    ASSERT_TRUE(save_config());
    ConfigBlock saved;
    ASSERT_TRUE(read_user_settings(saved));
    EXPECT_EQ(+saved.record_version, +written_.record_version);
    EXPECT_EQ(+saved.baud_rate, c.field);
    EXPECT_EQ(+saved.directory[0].baud_rate, c.field);
    if (port_is_open(kLinePort)) port_close(kLinePort);
  }
}
