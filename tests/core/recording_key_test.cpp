// ALT-O in the running program: the recording switch of the front-end is
// called once per press, and what it answers is said in a window that
// goes away by itself, leaving the screen as it was.
#include <gtest/gtest.h>

#include <string>

#include "commands_fixture.h"
#include "pc/session_recording.h"

namespace {

using zoka_test::alt;
using zoka_test::CommandKeys;
using Result = pc::RecordingChange::Result;

int g_presses = 0;
pc::RecordingChange g_answer;

pc::RecordingChange answer_switch() {
  ++g_presses;
  return g_answer;
}

class RecordingKey : public CommandKeys {
 protected:
  // Presses ALT-O and returns the window's three text rows as shown.
  std::string press_and_read() {
    h->type(alt('o'));
    EXPECT_TRUE(h->wait_for_text("Enregistrement"));
    return cells(12, 10, 56) + "|" + cells(12, 11, 56) + "|" + cells(12, 12, 56);
  }
};

std::string padded(const std::string& text) {
  return text + std::string(56 - text.size(), ' ');
}

TEST_F(RecordingKey, SaysWhatTheSwitchAnswered) {
  struct Case {
    Result result;
    const char* path;
    const char* detail;
    std::string rows;  // CP437
  };
  const Case cases[] = {
      {Result::kStarted, "/home/u/zoka-20240315-100000.cast", "",
       padded("Enregistrement de la session dans :") + "|" +
           padded("/home/u/zoka-20240315-100000.cast") + "|" + padded("ALT-O l'arr\x88te.")},
      {Result::kStopped, "/home/u/s.cast", "",
       padded("Enregistrement termin\x82 :") + "|" + padded("/home/u/s.cast") + "|" + padded("")},
      {Result::kStopped, "/home/u/s.cast", "12 octets de l'affichage manquent",
       padded("Enregistrement termin\x82 :") + "|" + padded("/home/u/s.cast") + "|" +
           padded("12 octets de l'affichage manquent")},
      {Result::kFailed, "",
       "/ro/x.cast : permission refus\xC3\xA9"
       "e",
       padded("Enregistrement impossible :") + "|" +
           padded("/ro/x.cast : permission refus\x82"
                  "e") +
           "|" + padded("")},
      // A long path keeps its end, where the file's name is.
      {Result::kStarted, "/a/very/long/folder/name/that/goes/on/and/on/and/on/zoka-1.cast", "",
       padded("Enregistrement de la session dans :") + "|" +
           padded("...ng/folder/name/that/goes/on/and/on/and/on/zoka-1.cast") + "|" +
           padded("ALT-O l'arr\x88te.")},
  };
  start();
  pc::set_recording_switch(answer_switch);
  const std::string before = h->screen_text();
  int presses = 0;
  for (const Case& c : cases) {
    g_answer = {c.result, c.path, c.detail};
    EXPECT_EQ(press_and_read(), c.rows) << c.path;
    EXPECT_EQ(g_presses, ++presses);
    h->run_ms(2500);
    EXPECT_EQ(h->screen_text(), before);
  }
  pc::set_recording_switch(nullptr);
}

// The headless program has no terminal to record.
TEST_F(RecordingKey, WithoutARecorderItSaysSo) {
  start();
  EXPECT_EQ(press_and_read(), padded("Enregistrement impossible :") + "|" +
                                  padded("pas de terminal \x85 enregistrer") + "|" + padded(""));
}

}  // namespace
