// JMODEM and ZMODEM between two copies of the built program, each run as
// a user runs it: the calling user picks the protocol in the send menu
// (PgUp) and names the file; the answering copy receives ZMODEM by itself
// and JMODEM from its receive menu (PgDn). Between them a relay damages
// the line: every transfer ends with an identical file or a failure both
// users are told of, never a wrong file reported good.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <tuple>

#include "support/damaging_relay.h"
#include "zok_copies_fixture.h"

namespace {

using zoka_test::DamagingRelay;
using zoka_test::RelayDamage;

enum class Protocol { jmodem, zmodem };

// What each side's window says at the end, good or not.
struct Ending {
  const char* sent;
  const char* received;
};

const Ending& ending(Protocol protocol) {
  static const Ending jmodem = {"Transfert Réussi !", "Transfert Réussi !"};
  static const Ending zmodem = {" Transfert Terminé", "Transfert Z-Modem Terminé ."};
  return protocol == Protocol::jmodem ? jmodem : zmodem;
}

class MenuCopies : public zoka_test::ZokCopies {
 protected:
  // The answering copy on its port, the calling copy's folder beside it
  // holding the files to send (its upload folder).
  void pair() {
    answer(zoka_test::no_modem);
    sending_program = std::make_unique<zoka_test::ProgramCopy>(
        [](ConfigBlock& b) { std::snprintf(b.upload_dir, sizeof b.upload_dir, "C:\\"); });
    ASSERT_TRUE(sending_program->ok());
  }

  // The calling copy started on a tcp: line to `port`.
  void call(uint16_t port) {
    sending = std::make_unique<zoka_test::TmuxSession>(
        "cd '" + sending_program->dir() + "' && exec '" + sending_program->path() + "'",
        std::vector<std::string>{"ZOKA_COM3=tcp:127.0.0.1:" + std::to_string(port),
                                 "ZOKA_DRIVE_C=" + sending_program->dir(), "ZOKA_AUDIO=off"});
    ASSERT_TRUE(sending->wait_for("ALT-Z")) << sending->capture();
  }

  // Picks `key` in the menu `menu_key` opens and names the file.
  static void choose(zoka_test::TmuxSession& copy, const char* menu_key, const char* title,
                     const char* key, const char* dialog, const std::string& name) {
    copy.press(menu_key);
    ASSERT_TRUE(copy.wait_for(title)) << copy.capture();
    copy.type(key);
    ASSERT_TRUE(copy.wait_for(dialog)) << copy.capture();
    copy.type(name);
    copy.press("Enter");
  }

  // `data` sent as `name` by `protocol` through the port `port`; true
  // once both windows have closed (false: still open after the time-out).
  bool transfer(Protocol protocol, const std::string& name, const std::string& data,
                uint16_t port) {
    put(name, data);
    call(port);
    if (::testing::Test::HasFatalFailure()) return false;
    if (protocol == Protocol::jmodem) {
      choose(*answering, "NPage", "Protocole Réception", "J", "Fichier à recevoir sous", name);
      choose(*sending, "PPage", "Protocole d'Envoi", "J", "Fichier à envoyer sous", name);
    } else {
      choose(*sending, "PPage", "Protocole d'Envoi", "Z", "Fichier(s) à envoyer sous", name);
    }
    if (::testing::Test::HasFatalFailure()) return false;
    if (!sending->wait_for("Dernier Message:")) return false;
    return watch_ends(ending(protocol));
  }

  // Notes what each window says until both have closed; false when one
  // is still open after four minutes.
  bool watch_ends(const Ending& end) {
    told_sent = told_received = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(4);
    while (std::chrono::steady_clock::now() < deadline) {
      const std::string receiving_screen = answering->capture();
      const std::string sending_screen = sending->capture();
      told_received |= receiving_screen.find(end.received) != std::string::npos;
      told_sent |= sending_screen.find(end.sent) != std::string::npos;
      if (receiving_screen.find("Dernier Message:") == std::string::npos &&
          sending_screen.find("Dernier Message:") == std::string::npos)
        return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
  // Whether each user was told the transfer went well.
  bool told_sent = false, told_received = false;
};

const char* protocol_name(Protocol protocol) {
  return protocol == Protocol::jmodem ? "JMODEM" : "ZMODEM";
}

TEST_F(MenuCopies, ACleanLineGivesTheWholeFileEitherWay) {
  const std::string data = zoka_test::random_bytes(150'000, 41) + std::string(40'000, 'x');
  for (const Protocol protocol : {Protocol::jmodem, Protocol::zmodem}) {
    SCOPED_TRACE(protocol_name(protocol));
    pair();
    ASSERT_TRUE(transfer(protocol, "c.bin", data, answering_port))
        << sending->capture() << answering->capture();
    EXPECT_TRUE(told_sent) << sending->capture();
    EXPECT_TRUE(received("c.bin") == data);
  }
}

// Seeded random damage both ways (flips, drops, CRs) at one byte in
// 10,000 or one in 1,000, ZOKA_RELAY_SEEDS seeds (2 by default): every
// transfer ends with an identical file or a reported failure. A failure
// passes because the protocols' retry limits (ten copies of a JMODEM
// block, the ZMODEM error budgets) can run out on such a line; what may
// never happen is a wrong file reported good. The receiving copy says a
// file is good by giving it its name (a JMODEM receive's window closes at
// once), the sending copy by its window's last message. JMODEM at one in
// 1,000 sends 16 KB: its sender grows a block by 512 bytes after each one
// that went at the first try, so on such a line it soon sends blocks that
// rarely pass whole, and ten refused copies of one end the transfer (a
// long file nearly always fails there, after minutes of retries).
// Each protocol and rate is two entries, the odd seeds and the even
// ones, so that each stays within a test's time and both run together.
using DamageCase = std::tuple<Protocol, size_t, unsigned>;
class RandomDamage : public MenuCopies, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(RandomDamage, GivesAnIdenticalFileOrAReportedFailure) {
  const auto [protocol, one_in, first_seed] = GetParam();
  const char* wanted = std::getenv("ZOKA_RELAY_SEEDS");
  const unsigned seeds = wanted ? static_cast<unsigned>(std::atoi(wanted)) : 2;
  const size_t size = protocol == Protocol::jmodem && one_in == 1'000 ? 16'000 : 100'000;
  const std::string data = zoka_test::random_bytes(size, 42);
  int whole = 0, failed = 0, lies = 0, runs = 0;
  for (unsigned seed = first_seed; seed <= seeds; seed += 2, ++runs) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const auto start = std::chrono::steady_clock::now();
    pair();
    DamagingRelay relay(answering_port, RelayDamage{.skip = 16, .one_in = one_in, .seed = seed});
    ASSERT_TRUE(transfer(protocol, "r.bin", data, relay.port()))
        << sending->capture() << answering->capture();
    const bool named = std::filesystem::exists(answering_program->dir() + "/DL/r.bin");
    const bool identical = named && received("r.bin") == data;
    const bool told_good = named || told_received || told_sent;
    EXPECT_TRUE(identical || !told_good)
        << "success reported with a wrong or missing file" << (named ? " (named)" : "")
        << (told_received ? " (receiver)" : "") << (told_sent ? " (sender)" : "");
    if (told_good && !identical) ++lies;
    (identical ? whole : failed) += 1;
    std::printf("seed %u: %s in %lld s\n", seed,
                identical ? "whole" : (told_good ? "WRONG, REPORTED GOOD" : "reported failure"),
                static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(
                                           std::chrono::steady_clock::now() - start)
                                           .count()));
  }
  std::printf(
      "%s between copies, %zu KB, 1 in %zu, seeds from %u by 2: %d whole, %d reported "
      "failures, %d wrong reported good, of %d\n",
      protocol_name(protocol), size / 1000, one_in, first_seed, whole, failed - lies, lies, runs);
}

INSTANTIATE_TEST_SUITE_P(BetweenCopies, RandomDamage,
                         ::testing::Combine(::testing::Values(Protocol::jmodem, Protocol::zmodem),
                                            ::testing::Values(size_t{10'000}, size_t{1'000}),
                                            ::testing::Values(1u, 2u)),
                         [](const ::testing::TestParamInfo<DamageCase>& info) {
                           return std::string(protocol_name(std::get<0>(info.param))) + "_1_in_" +
                                  std::to_string(std::get<1>(info.param)) +
                                  (std::get<2>(info.param) == 1 ? "_odd_seeds" : "_even_seeds");
                         });

}  // namespace
