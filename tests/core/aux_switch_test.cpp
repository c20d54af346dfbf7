// The auxiliary terminal switch: which command lines open a second
// terminal and which are syntax errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/aux_terminal.h"

namespace {

struct Args {
  explicit Args(std::vector<std::string> words) : words_(std::move(words)) {
    pointers_.push_back(const_cast<char*>("zoka"));
    for (auto& w : words_) pointers_.push_back(w.data());
    pointers_.push_back(nullptr);
  }
  int argc() const { return static_cast<int>(pointers_.size()) - 1; }
  char** argv() { return pointers_.data(); }

 private:
  std::vector<std::string> words_;
  std::vector<char*> pointers_;
};

struct Accepted {
  std::vector<std::string> words;
  uint8_t port;
  uint32_t speed;
  uint8_t parity;
  uint8_t data_bits;
};

TEST(AuxSwitch, AcceptedFormsGivePortSpeedAndFormat) {
  const Accepted cases[] = {
      {{"-2", "9600", "N"}, 2, 9600, 0, 8},     {{"/1", "1200", "8"}, 1, 1200, 0, 8},
      {{"-4", "57600", "E"}, 4, 57600, 2, 7},   {{"-3", "2400", "7"}, 3, 2400, 2, 7},
      {{"-2", "19200", "N81"}, 2, 19200, 0, 8},  // only the first character counts
      {{"-1", "115200", "N"}, 1, 115200, 0, 8}, {{"/3", "230400", "E"}, 3, 230400, 2, 7},
  };
  for (const auto& c : cases) {
    Args args(c.words);
    ASSERT_TRUE(is_aux_switch(args.argc(), args.argv()));
    auto aux = parse_aux_switch(args.argc(), args.argv());
    ASSERT_TRUE(aux.has_value()) << c.words[0] << " " << c.words[1] << " " << c.words[2];
    EXPECT_EQ(aux->port, c.port);
    EXPECT_EQ(aux->speed, c.speed);
    EXPECT_EQ(aux->parity, c.parity);
    EXPECT_EQ(aux->data_bits, c.data_bits);
  }
}

TEST(AuxSwitch, MalformedFormsAreSyntaxErrors) {
  const std::vector<std::vector<std::string>> cases = {
      {"/5", "9600", "N"},
      {"-0", "9600", "N"},
      {"-2", "600", "N"},
      {"-2", "9600", "X"},
      {"-2"},
      {"-2", "9600"},
      {"-", "9600", "N"},
      {"-2", "230401", "N"},
      {"-2", "abc", "N"},
      {"-2", "", "N"},
      {"-2", "9600", ""},
      {"-2", "99999999999999999999", "N"},
      {"-2", "9600", "n"},
  };
  for (const auto& words : cases) {
    Args args(words);
    ASSERT_TRUE(is_aux_switch(args.argc(), args.argv()));
    EXPECT_FALSE(parse_aux_switch(args.argc(), args.argv()).has_value()) << words[0];
  }
}

TEST(AuxSwitch, OtherFirstArgumentsAreNotTheSwitch) {
  for (const char* first : {"SEND", "2", "x-2"}) {
    Args args({first, "9600", "N"});
    EXPECT_FALSE(is_aux_switch(args.argc(), args.argv())) << first;
  }
  Args none({});
  EXPECT_FALSE(is_aux_switch(none.argc(), none.argv()));
}

}  // namespace
