// ZOK both ways against a scripted remote: what the sender puts on the
// line is fed to the receiver, and the receiver's answers to the sender.
#include "transfer/zok/zok.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "pc/cp437.h"
#include "pc/keyboard.h"
#include "serial/port_driver.h"
#include "term/terminal.h"
#include "transfer/line_fixture.h"
#include "transfer/menus/command_line_send.h"
#include "transfer/rle.h"
#include "transfer/services.h"
#include "transfer/zok/zok_codec.h"
#include "transfer/zok/zok_marks.h"

namespace {

constexpr char kStart[] = "\r@@!@@\r";
// The acceptance of a receiver that takes marks, from the start.
constexpr char kMarkedAcceptance[] = "!03 0 POS\r";

class ZokTest : public ScriptedLineTest {
 protected:
  void SetUp() override {
    ScriptedLineTest::SetUp();
    std::snprintf(config.download_dir, sizeof config.download_dir, "%s/dl/", dir.c_str());
    std::filesystem::create_directory(path("dl"));
    // The remote's bytes reach the line a piece at a time, and are taken
    // in before the clock moves on.
    host.on_pump([this] {
      messages_seen();
      // No faster than the program reads, as flow control would hold a
      // real remote.
      if (paced_ || line.waiting() > 0 || delivered_ >= remote_.size() ||
          port_rx_pending(kLinePort) > 1024)
        return false;
      const size_t piece = std::min<size_t>(512, remote_.size() - delivered_);
      line.inject(remote_.substr(delivered_, piece));
      delivered_ += piece;
      return true;
    });
  }

  // A remote that answers each ZOK line as it reaches the wire: the
  // acceptance after a header, `packet`'s answer (default "!") for each
  // packet line, "#" for the end line.
  void answer_lines(const std::string& acceptance,
                    std::function<std::string(int, const std::string&)> packet = nullptr) {
    scanned_ = 0;
    line.on_write = [this, acceptance, packet] {
      const std::string& out = line.sent();
      for (size_t cr; (cr = out.find('\r', scanned_)) != std::string::npos; scanned_ = cr + 1) {
        const std::string text = out.substr(scanned_, cr - scanned_);
        if (text.empty()) continue;
        std::string reply;
        if (text == "#BREAK#") {
          in_transfer_ = false;
        } else if (text == "@@!@@" && !in_transfer_) {
          header_next_ = true;
          packets_ = 0;
        } else if (text == "@@!@@") {
          reply = "#\r";
          in_transfer_ = false;
        } else if (zok_is_end_line(text.c_str()) && in_transfer_) {
          reply = "#\r";
          in_transfer_ = false;
        } else if (header_next_) {
          reply = acceptance;
          header_next_ = false;
          in_transfer_ = true;
          compressed_ = text.find(" 03 1 ") != std::string::npos;
        } else if (in_transfer_) {
          const bool marked = acceptance.find(kZokMarksWord) != std::string::npos;
          reply = packet ? packet(++packets_, text) : marked ? marked_ack(text) : "!\r";
        }
        replies += reply;
        remote(reply);
      }
      messages_seen();
    };
  }
  size_t scanned_ = 0;
  bool in_transfer_ = false, header_next_ = false, compressed_ = false;
  int packets_ = 0;
  // Every reply of the remote, in order.
  std::string replies;

  // What a receiver that takes marks answers to a good marked line: "!"
  // and the position after its bytes.
  std::string marked_ack(const std::string& text) const {
    ZokCodec codec;
    codec.compress = compressed_;
    static uint8_t data[kZokDataRoom + 8], expanded[kZokDataRoom + 8];
    int count = zok_decode_line(codec, text.data(), static_cast<int>(text.size()), data);
    if (count <= kZokMarkSize) return "?\r";
    count -= kZokMarkSize;
    if (codec.compress) count = rle_expand(count, data + kZokMarkSize, expanded, kZokDataRoom);
    char answer[16];
    zok_format_answer(answer, true, zok_get_mark(data) + count);
    return answer;
  }

  // Sends `name` (written with `data`) to a remote that answers each
  // line as it comes: the acceptance after the header, then `packet`'s
  // answer for each packet line, "#" for the end line. What the sender sent.
  std::string send(const std::string& name, const std::string& data,
                   const std::string& acceptance = "!03\r",
                   std::function<std::string(int, const std::string&)> packet = nullptr,
                   SendMode mode = kSendPlain) {
    write_file(name, data);
    replies.clear();
    std::snprintf(transfer_file_name, sizeof transfer_file_name, "%s", path(name).c_str());
    transfer_handle = open_file(name, pc::kDosRead);
    answer_lines(acceptance, packet);
    zok_send(mode);
    const std::string out = sent();
    line.on_write = nullptr;
    in_transfer_ = header_next_ = false;
    EXPECT_EQ(transfer_handle, pc::kDosNoHandle) << "the sender closes the file";
    return out;
  }

  // Runs the receiver on what a sender sent (the detector took the start
  // text); what the receiver answered.
  std::string receive(const std::string& from_sender) {
    EXPECT_EQ(from_sender.rfind(kStart, 0), 0u);
    remote(from_sender.substr(std::strlen(kStart)));
    line.on_write = [this] { messages_seen(); };
    zok_receive();
    line.on_write = nullptr;
    return sent();
  }

  // A send as an older sender makes it: its header offers no marks.
  static std::string plain_sender(std::string from_sender) {
    const size_t word = from_sender.find(std::string(" ") + kZokMarksWord + "\r");
    if (word != std::string::npos && word < from_sender.find('\r', std::strlen(kStart)))
      from_sender.erase(word, std::strlen(kZokMarksWord) + 1);
    return from_sender;
  }

  // The message line, with a message one column longer than its blanks.
  std::string message() const { return text_at(22, 21, 23); }

  // Every message the window showed, in order, noted whenever the program
  // writes to the line or pauses.
  std::vector<std::string> messages;
  void messages_seen() {
    const std::string now = message();
    if (!now.empty() && (messages.empty() || messages.back() != now)) messages.push_back(now);
  }
  bool saw(const std::string& text) const {
    return std::find(messages.begin(), messages.end(), text) != messages.end();
  }

  // The receiver's answers to a sender's lines, all good.
  static std::string good_answers(const std::string& from_sender) {
    int lines = 0;
    for (char c : from_sender) lines += c == '\r';
    // CR, "@@!@@", fields, packets..., end line.
    return "!03\r" + [&] {
      std::string acks;
      for (int i = 0; i < lines - 4; ++i) acks += "!\r";
      return acks;
    }() + "#\r";
  }
};

std::string random_text(size_t size, unsigned seed) {
  std::string bytes(size, 0);
  std::mt19937 random(seed);
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

std::string text_with_runs(size_t size) {
  std::string text;
  while (text.size() < size) {
    text += "Ligne de texte ";
    text += std::string(200, ' ');
    text += std::string(80, '=');
    text += "\r\n";
  }
  text.resize(size);
  return text;
}

std::string markers_and_pairs(size_t size) {
  std::string bytes;
  for (size_t i = 0; bytes.size() < size; ++i) bytes += (i % 2) ? "\xbb" : "ab";
  bytes.resize(size);
  return bytes;
}

TEST_F(ZokTest, FilesGoThroughWhole) {
  struct Case {
    const char* name;
    std::string data;
    const char* compress_flag;
  } cases[] = {
      {"vide.txt", "", " 1"},
      {"archive.zip", random_text(10000, 1), " 0"},
      {"texte.txt", text_with_runs(50000), " 1"},
      {"bb.bin", markers_and_pairs(9000), " 1"},
      {"hasard.bin", random_text(20000, 2), " 1"},
  };
  // With a receiver that takes marks, and with an older one.
  for (const bool marked : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (marked ? " marked" : " plain"));
      messages.clear();
      const std::string out = send(c.name, c.data, marked ? kMarkedAcceptance : "!03\r");
      EXPECT_TRUE(saw("Transfert Reussi !"));
      const size_t fields = std::strlen(kStart);
      const std::string header = out.substr(fields, out.find('\r', fields) + 1 - fields);
      EXPECT_NE(header.find(std::string(" 666 03") + c.compress_flag + " POS\r"), std::string::npos)
          << header;
      size_t longest = 0;
      for (size_t at = 0, next; at < out.size(); at = next + 1) {
        next = out.find('\r', at);
        longest = std::max(longest, next - at);
      }
      EXPECT_LE(longest, 8200u);
      for (unsigned char ch : out) ASSERT_TRUE(ch == '\r' || (ch >= 0x20 && ch < 0x80));

      // The receive answers as the remote did, from the sender's offer or
      // from an older sender's header.
      std::filesystem::remove(path(std::string("dl/") + c.name));
      EXPECT_EQ(receive(marked ? out : plain_sender(out)), replies);
      EXPECT_EQ(message(), "Réception Parfaite !"_cp437);
      EXPECT_TRUE(read_file(std::string("dl/") + c.name) == c.data);
    }
  }
}

// The first packet line damaged on the way, then sent again whole. A
// receive that takes marks knows the line sent again for the one it
// asked for; one from an older sender cannot be sure it got no packet
// twice and says so, without the "#" of a perfect reception, and leaves
// the file under its partial name.
TEST_F(ZokTest, BadPacketIsAskedAgainAndTheLastIsCut) {
  const std::string data = random_text(5000, 3);
  struct Case {
    bool marked;
    const char* answers;
    const char* message;
    const char* kept_as;  // a doubtful file keeps its partial name
  } cases[] = {
      {true, "!03 0 POS\r?0\r!3072\r!5000\r#\r", "Réception Parfaite !"_cp437, "dl/a.bin"},
      {false, "!03\r?\r!\r!\r", "Réception douteuse !"_cp437, "dl/.a.bin.part"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.marked);
    const std::string sent = send("a.bin", data, c.marked ? kMarkedAcceptance : "!03\r");
    const std::string out = c.marked ? sent : plain_sender(sent);
    const size_t first = out.find('\r', std::strlen(kStart)) + 1;
    const size_t first_end = out.find('\r', first);
    std::string damaged = out.substr(0, first_end + 1);
    damaged[first + 20] ^= 0x04;
    std::filesystem::remove(path("dl/a.bin"));
    const std::string answers =
        receive(damaged + out.substr(first, first_end + 1 - first) + out.substr(first_end + 1));
    EXPECT_EQ(answers, c.answers);
    EXPECT_EQ(message(), c.message);
    EXPECT_TRUE(read_file(c.kept_as) == data) << "5000 bytes, not two whole packets";
  }
}

TEST_F(ZokTest, AnEndLineBeforeTheWholeFileIsNoPerfectReception) {
  const std::string data = random_text(5000, 5);
  const std::string out = plain_sender(send("short.bin", data));
  // The header and the first packet, then the start text of another send.
  const size_t first_end = out.find('\r', out.find('\r', std::strlen(kStart)) + 1);
  const std::string answers = receive(out.substr(0, first_end + 1) + kStart);
  EXPECT_EQ(answers, "!03\r!\r") << "no '#' for a short file";
  EXPECT_TRUE(saw("Fichier incomplet !"));
  EXPECT_FALSE(
      saw("R\x82"
          "ception Parfaite !"));
}

TEST_F(ZokTest, ResumeOnlyAbove3000Bytes) {
  config.zok_resume = 1;
  const std::string data = random_text(8000, 4);
  const std::string out = send("r.bin", data);
  struct Case {
    size_t kept;
    bool marked;
    const char* acceptance;
  } cases[] = {{3000, false, "!03\r"},
               {3001, false, "!03 3001\r"},
               {3000, true, "!03 0 POS\r"},
               {3001, true, "!03 3001 POS\r"}};
  for (const Case& c : cases) {
    write_file("dl/.r.bin.part", data.substr(0, c.kept));
    // Only the acceptance matters here: a break line ends the transfer.
    const std::string header = out.substr(0, out.find('\r', 7) + 1) + "\r#BREAK#\r";
    const std::string answers = receive(c.marked ? header : plain_sender(header));
    EXPECT_EQ(answers, c.acceptance);
    EXPECT_EQ(message(), "Abandon du Remote.");
  }
  // The sender starts at the offset it is given; the whole file takes its
  // name.
  for (const char* acceptance : {"!03 5000\r", "!03 5000 POS\r"}) {
    SCOPED_TRACE(acceptance);
    std::filesystem::remove(path("dl/r.bin"));
    write_file("dl/.r.bin.part", data.substr(0, 5000));
    const std::string resumed = send("r.bin", data, acceptance);
    const bool marked = std::strstr(acceptance, kZokMarksWord) != nullptr;
    EXPECT_EQ(receive(marked ? resumed : plain_sender(resumed)), replies);
    EXPECT_TRUE(read_file("dl/r.bin") == data);
    EXPECT_FALSE(std::filesystem::exists(path("dl/.r.bin.part")));
  }
  // A whole file under the name is the user's: no kept part, not replaced.
  write_file("dl/r.bin", "user's");
  EXPECT_EQ(receive(plain_sender(out)), good_answers(out));
  EXPECT_EQ(read_file("dl/r.bin"), "user's");
  EXPECT_TRUE(read_file("dl/r.bi1") == data);
}

// What the download folder holds is never replaced nor written through:
// a link to a file outside or to nowhere is a taken name, like a file.
TEST_F(ZokTest, LinksInTheFolderAreTakenNames) {
  std::filesystem::create_directory(path("out"));
  write_file("out/target.txt", "outside");
  std::filesystem::create_symlink(path("out/target.txt"), path("dl/x.bin"));
  std::filesystem::create_symlink(path("out/made"), path("dl/gone.bin"));
  for (const char* name : {"x.bin", "gone.bin"}) {
    const std::string out = send(name, name);
    EXPECT_EQ(receive(plain_sender(out)), good_answers(out)) << name;
  }
  EXPECT_TRUE(std::filesystem::is_symlink(path("dl/x.bin")));
  EXPECT_TRUE(std::filesystem::is_symlink(path("dl/gone.bin")));
  EXPECT_EQ(read_file("dl/x.bi1"), "x.bin");
  EXPECT_EQ(read_file("dl/gone.bi1"), "gone.bin");
  EXPECT_EQ(read_file("out/target.txt"), "outside");
  EXPECT_FALSE(std::filesystem::exists(path("out/made")));
}

// The marked end line carries the whole file's CRC-32: a kept part that
// is not the sender's makes a wrong file, which is reported and not kept;
// a damaged end line is asked again.
TEST_F(ZokTest, MarkedEndLineChecksTheWholeFile) {
  config.zok_resume = 1;
  const std::string data = random_text(8000, 10);
  std::string other = data.substr(0, 5000);
  other[100] ^= 1;
  const std::string resumed = send("w.bin", data, "!03 5000 POS\r");
  write_file("dl/.w.bin.part", other);
  const std::string answers = receive(resumed);
  EXPECT_EQ(answers.substr(answers.size() - 9), "\r#BREAK#\r");
  EXPECT_TRUE(saw("Fichier erroné !"_cp437));
  EXPECT_FALSE(std::filesystem::exists(path("dl/w.bin")));
  EXPECT_FALSE(std::filesystem::exists(path("dl/.w.bin.part")));

  const std::string out = send("w.bin", data, kMarkedAcceptance);
  const size_t end_line = out.rfind("@@!@@ ");
  std::string damaged = out.substr(end_line);
  damaged[8] ^= 2;
  EXPECT_EQ(receive(out.substr(0, end_line) + damaged + out.substr(end_line)),
            replies.substr(0, replies.size() - 2) + "?8000\r#\r");
  EXPECT_TRUE(saw("Réception Parfaite !"_cp437));
  EXPECT_TRUE(read_file("dl/w.bin") == data);
}

TEST_F(ZokTest, SenderFailures) {
  const auto answer = [](const char* text) {
    return [text](int, const std::string&) { return std::string(text); };
  };
  struct Case {
    const char* acceptance;
    std::function<std::string(int, const std::string&)> packet;
    const char* message;
    bool break_sent;  // the receiver, waiting for packets, is told
  } cases[] = {
      {"", nullptr, "Time out", false},
      {"?\r", nullptr, "Pas de réponse là bas!"_cp437, false},
      {"!03 99999\r", nullptr, "Erreur de taille !!!", true},
      {"!03\r", answer("?\r"), "Plus de 5 Retries !", true},
      {"!03\r", answer("#BREAK#\r"), "Abandon du Remote.", false},
      {"!03\r", answer(""), "Time out", true},
      // A damaged "!" may stand for a packet already written: not sent again.
      {"!03\r", answer("%\r"), "Acquit illisible !", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    messages.clear();
    const std::string out = send("f.bin", std::string(4000, 'f'), c.acceptance, c.packet);
    EXPECT_TRUE(saw(c.message));
    EXPECT_EQ(out.find("@@!@@\r", 7), std::string::npos) << "no end line after a failure";
    EXPECT_EQ(out.find("\r#BREAK#\r") != std::string::npos, c.break_sent);
    if (c.message == std::string("Acquit illisible !")) {
      // Header (three CRs), one packet line, the break line (two).
      EXPECT_EQ(std::count(out.begin(), out.end(), '\r'), 3 + 1 + 2) << "not sent again";
    }
  }
}

// A line cut in two on its way to an older receiver draws two "?": the
// sender takes the second with the first and sends the line again once,
// instead of taking it for the answer to the line sent again.
TEST_F(ZokTest, PlainSenderTakesBothAnswersOfACutLine) {
  const std::string data = random_text(5000, 7);
  const std::string out = send("cut.bin", data, "!03\r", [](int n, const std::string&) {
    return std::string(n == 1 ? "?\r?\r" : "!\r");
  });
  EXPECT_TRUE(saw("Transfert Reussi !"));
  const size_t first = out.find('\r', std::strlen(kStart)) + 1;
  const std::string line = out.substr(first, out.find('\r', first) + 1 - first);
  size_t copies = 0;
  for (size_t at = 0; (at = out.find(line, at)) != std::string::npos; at += line.size()) ++copies;
  EXPECT_EQ(copies, 2u) << "sent, then sent again once";
  EXPECT_EQ(std::count(out.begin(), out.end(), '\r'), 3 + 3 + 1) << "no packet sent twice more";
}

// Where the receiver takes marks, answers naming an earlier position are
// late and passed over; a damaged answer, a "?" or ten seconds of silence
// send the line again, with fewer bytes each time, until the retries or
// the 60 seconds of the answer's wait run out.
TEST_F(ZokTest, MarkedSenderRetriesWithShorterLinesAndPassesOverLateAnswers) {
  const std::string data = random_text(20000, 8);
  struct Case {
    const char* answer;  // to every packet line after the first
    const char* message;
  } cases[] = {
      {"?3072\r", "Plus de 5 Retries !"},
      {"%\r", "Plus de 5 Retries !"},
      {"", "Time out"},              // after 60 s of silence
      {"!0\r?0\r!3072\r", nullptr},  // late ones, then the right one
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    messages.clear();
    const uint64_t start = pc::now_us();
    const std::string out =
        send("m.bin", data, kMarkedAcceptance, [this, &c](int n, const std::string& text) {
          return n == 1 ? marked_ack(text) : c.message ? c.answer : c.answer + marked_ack(text);
        });
    std::vector<size_t> lengths;
    for (size_t at = out.find('\r', std::strlen(kStart)) + 1, cr;
         (cr = out.find('\r', at)) != std::string::npos; at = cr + 1)
      lengths.push_back(cr - at);
    if (!c.message) {
      EXPECT_TRUE(saw("Transfert Reussi !"));
      EXPECT_EQ(lengths.size(), 20000u / 3072 + 2) << "every packet once, and the end line";
      continue;
    }
    EXPECT_TRUE(saw(c.message));
    // The first packet, the second and its five tries again, the break.
    ASSERT_EQ(lengths.size(), 1u + 6u + 2u);
    for (size_t i = 2; i < 7; ++i) EXPECT_LT(lengths[i], lengths[i - 1]) << i;
    if (!*c.answer) {
      EXPECT_GE(pc::now_us() - start, 60'000'000u) << "ten seconds of silence each";
    }
  }
}

// A line cut in two draws two "?": the second sends a shorter try of the
// line after the first try again was taken, and the receiver, holding the
// longer one, names its end. The sender goes on from there.
TEST_F(ZokTest, MarkedSenderGoesOnFromWhereTheReceiverIs) {
  const std::string data = random_text(20000, 14);
  const std::string out =
      send("cut.bin", data, kMarkedAcceptance, [this](int n, const std::string& text) {
        return n == 1   ? std::string("?0\r?0\r")
               : n == 3 ? std::string("!1536\r")
                        : marked_ack(text);
      });
  EXPECT_TRUE(saw("Transfert Reussi !"));
  EXPECT_FALSE(saw("Plus de 5 Retries !"));
}

TEST_F(ZokTest, HeaderAnswerComesAfterOtherLines) {
  // The answering program's modem set-up reaches the caller first.
  const std::string out = send("m.bin", random_text(5000, 6), "AT&F&A3&B1&H1\rOK\r!03\r");
  EXPECT_TRUE(saw("Transfert Reussi !"));
  EXPECT_EQ(receive(plain_sender(out)), good_answers(out));
  EXPECT_TRUE(read_file("dl/m.bin") == random_text(5000, 6));
}

TEST_F(ZokTest, UserStopsTheSenderWithABreakLine) {
  // A stuck line: the header passes, then the queue fills with the first
  // (long) packet line when Ctrl-X comes.
  line.limit_write_room(200);
  host.at(6'000'000, [] { pc::keyboard_event(0x2D, 24, 0); });
  host.at(12'000'000, [this] { line.unlimit_write_room(); });
  const std::string out = send("u.bin", markers_and_pairs(20000));
  EXPECT_TRUE(saw("Envoi stoppé par User !"_cp437));
  EXPECT_NE(out.find("\r#BREAK#\r"), std::string::npos);
}

TEST_F(ZokTest, DetectorQuietWhileSending) {
  zok_sending = 1;
  auto_start_feed('\r');
  for (char c : std::string("@@!@@\r")) auto_start_feed(static_cast<uint8_t>(c));
  EXPECT_EQ(text_at(25, 10, 16), "") << "no receive window";
  zok_sending = 0;
}

TEST_F(ZokTest, CommandLineSendsEveryMatchAsItsOwnTransfer) {
  for (const char* name : {"a.txt", "b.txt", "c.txt", "d.bin"}) write_file(name, name);
  answer_lines("!03\r");
  const std::string pattern = path("*.TXT");
  std::vector<std::string> words = {"zoka", "send", "Zok", pattern};
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  EXPECT_EQ(command_line_send(static_cast<int>(argv.size()), argv.data()), 0);
  const std::string out = sent();
  line.on_write = nullptr;
  for (const char* name : {" a.txt ", " b.txt ", " c.txt "})
    EXPECT_NE(out.find(name), std::string::npos) << name;
  EXPECT_EQ(out.find("d.bin"), std::string::npos);
  EXPECT_EQ(std::count(out.begin(), out.end(), '@'), 3 * 8) << "a header and an end line each";

  std::vector<std::string> missing = {"zoka", "SEND", "XMODEM", path("absent.txt")};
  std::vector<char*> argv2;
  for (std::string& w : missing) argv2.push_back(w.data());
  EXPECT_EQ(command_line_send(4, argv2.data()), kSendNoFile);
  std::vector<std::string> other = {"zoka", "RECV"};
  std::vector<char*> argv3;
  for (std::string& w : other) argv3.push_back(w.data());
  EXPECT_EQ(command_line_send(2, argv3.data()), -1);
}

// The receiving user stops with Ctrl-X: the receiver says so and answers
// nothing more, so the sender learns it only from a minute of silence
// after the last answer, not sooner.
TEST_F(ZokTest, ReceivingUserStopsAndTheSenderTimesOutAfterAMinute) {
  const std::string data = random_text(100'000, 13);
  uint64_t last_answer_us = 0;
  const std::string out = send("s.bin", data, "!03\r", [&](int packet, const std::string&) {
    if (packet > 3) return std::string();
    last_answer_us = pc::now_us();
    return std::string("!\r");
  });
  EXPECT_TRUE(saw("Time out"));
  EXPECT_GE(pc::now_us() - last_answer_us, 60'000'000u);
  EXPECT_LT(pc::now_us() - last_answer_us, 65'000'000u);

  const std::string whole = send("s.bin", data);
  line_settings.speed = 57600;
  pace(5760);  // the packet lines take seconds to arrive: the key comes first
  host.at(pc::now_us() + 3'000'000, [] { pc::keyboard_event(0x2D, 24, 0); });
  const std::string answers = receive(plain_sender(whole));
  EXPECT_TRUE(saw("Abandon utilisateur"));
  EXPECT_EQ(good_answers(whole).rfind(answers, 0), 0u) << "good answers, then nothing";
  EXPECT_LT(answers.size(), good_answers(whole).size());
  // What the sender still sent was taken off the line, not left for the
  // terminal to print.
  EXPECT_EQ(delivered_, remote_.size());
  EXPECT_FALSE(port_rx_ready(kLinePort));
}

// At 57600 bauds a packet line takes about 0.7 s: the window must follow
// it, sending as well as receiving.
TEST_F(ZokTest, WindowMovesAtLeastTwiceASecondOnAPacedLine) {
  const std::string data = random_text(100'000, 12);
  const std::string out = send("p.bin", data, kMarkedAcceptance);
  line_settings.speed = 57600;
  pace(5760);
  // The receive: the lines arrive at the line's pace.
  EXPECT_EQ(receive(out), replies);
  EXPECT_TRUE(read_file("dl/p.bin") == data);
  EXPECT_LE(still_us_, 500'000u) << "receiving";
  // The send: the lines leave at the line's pace.
  still_us_ = 0;
  fields_.clear();
  const std::string again = send("p.bin", data);
  EXPECT_TRUE(saw("Transfert Reussi !"));
  EXPECT_LE(still_us_, 500'000u) << "sending";
  EXPECT_GT(pc::now_us(), 2 * 100'000 * uint64_t{1'000'000} / 5760) << "both at the line's pace";
}

// The sender's lines replayed by a remote that sends a line again when it
// is asked to, with one byte in about 10 KB flipped, dropped or turned
// into a CR on the way. A CR cuts a line in two and draws two "?": a
// remote that takes no marks sends the line twice, as an older sender
// does. A remote that takes them goes on only on the answer naming the
// position after its line, as this program's sender does.
TEST_F(ZokTest, DamagedLineGivesAnIdenticalFileOrAFailure) {
  const std::string data = random_text(60000, 9) + text_with_runs(40000);
  for (const bool marked : {true, false}) {
    const std::string sent = send("f.bin", data, marked ? kMarkedAcceptance : "!03\r");
    const std::string out = marked ? sent : plain_sender(sent);
    std::vector<std::string> lines, taken;
    for (size_t at = std::strlen(kStart), cr; (cr = out.find('\r', at)) != std::string::npos;
         at = cr + 1) {
      lines.push_back(out.substr(at, cr + 1 - at));
      const std::string& text = lines.back();
      taken.push_back(lines.size() == 1 ? kMarkedAcceptance
                                        : marked_ack(text.substr(0, text.size() - 1)));
    }
    int perfect_runs = 0;
    for (unsigned seed = 1; seed <= 9; ++seed) {
      SCOPED_TRACE(std::to_string(seed) + (marked ? " marked" : " plain"));
      std::mt19937 random(seed);
      const int damage = seed % 3;  // flip, drop, CR
      size_t next = 0;
      size_t scanned = 0;
      int damaged = 0, resent = 0;
      const auto deliver = [&](size_t index) {
        std::string bytes = lines[index];
        if (index > 0 && random() % 10000 < bytes.size()) {
          const size_t at = random() % (bytes.size() - 1);
          if (damage == 1)
            bytes.erase(at, 1);
          else if (damage == 2)
            bytes[at] = '\r';
          else
            bytes[at] = static_cast<char>(bytes[at] ^ (1 << (random() % 7)));
          ++damaged;
        }
        remote(bytes);
      };
      deliver(next);
      line.on_write = [&] {
        const std::string& answers = line.sent();
        for (size_t cr; (cr = answers.find('\r', scanned)) != std::string::npos; scanned = cr + 1) {
          const std::string answer = answers.substr(scanned, cr + 1 - scanned);
          const bool goes_on = marked ? answer == taken[next] : answer[0] == '!';
          if (goes_on && next + 1 < lines.size()) {
            resent = 0;
            deliver(++next);
          } else if (answer[0] == '?') {
            // A remote that gives up tells the receive so.
            if (++resent > 20)
              remote("\r#BREAK#\r");
            else
              deliver(next);
          }
        }
        messages_seen();
      };
      std::filesystem::remove(path("dl/f.bin"));
      zok_receive();
      line.on_write = nullptr;
      this->sent();
      // Lines sent twice after the receive ended are not the next run's.
      remote_.clear();
      delivered_ = 0;
      while (line.waiting() > 0) pc::wait_for_event(pc::now_us() + 100'000);
      port_flush_rx(kLinePort);
      const bool perfect = message() == "Réception Parfaite !"_cp437;
      if (perfect)
        EXPECT_TRUE(read_file("dl/f.bin") == data) << "success reported with a wrong file";
      perfect_runs += perfect;
      EXPECT_GT(damaged, 3) << message() << " after " << next << " of " << lines.size();
    }
    // With marks every run recovers; without, a line asked again leaves
    // the receive unsure.
    if (marked) {
      EXPECT_EQ(perfect_runs, 9);
    }
  }
}

}  // namespace
