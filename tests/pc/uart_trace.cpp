/*
 * Plays a text script against the emulated serial ports and reports the first step that does not
 * match. The runner cuts each script line into a command and its arguments, lets TraceRun carry it
 * out, then delivers pending interrupts before looking at the result. An empty string means
 * success all the way up; other text is the error, to which the runner adds the line number. The
 * interrupt handler and the commands share one counter, which a check or a change of port sets
 * back to zero. The controller must be reset before TraceRun exists, because selecting a port
 * opens its interrupt line.
 */
#include "uart_trace.h"

#include <memory>
#include <sstream>
#include <vector>

#include "pc/cpu.h"
#include "pc/io_bus.h"
#include "pc/pic.h"
#include "pc/uart.h"
#include "support/sim_host.h"
#include "support/test_line.h"

namespace zoka_test {
namespace {

// At namespace scope because the handler is a plain function with no object to count in.
int g_interrupts = 0;

void counting_handler() {
  ++g_interrupts;
  // Without this EOI the line would stay in service and later interrupts would not be counted.
  pc::outb(0x20, 0x20);
}

// Two digits from the low eight bits: 0x1F gives "1F".
std::string hex(unsigned value) {
  static const char kDigits[] = "0123456789ABCDEF";
  return std::string{kDigits[(value >> 4) & 15], kDigits[value & 15]};
}

std::string printable(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) out += (out.empty() ? "" : " ") + hex(c);
  return out.empty() ? "(nothing)" : out;
}

// Hex numbers and quoted texts, in any mix.
bool parse_bytes(std::istringstream& in, std::string& bytes) {
  std::string word;
  while (in >> word) {
    if (word.front() == '\'') {
      std::string text = word.substr(1);
      // Reading by word splits a text at its blanks, so the rest is fetched up to the next quote.
      // For 'A B' the word is 'A, the fetch adds " B", and the quote put back is removed below.
      // Running out of input first means the text was never closed.
      while (text.empty() || text.back() != '\'') {
        std::string more;
        if (!std::getline(in, more, '\'')) return false;
        text += more + "'";
      }
      text.pop_back();
      bytes += text;
    } else {
      // stoul throws on a word that is not hex; run_uart_trace turns that into an error message.
      bytes += static_cast<char>(std::stoul(word, nullptr, 16));
    }
  }
  return true;
}

class TraceRun {
 public:
  TraceRun() { select(1); }
  ~TraceRun() {
    // Detaches before the members are destroyed, so the global UART keeps no pointer to the dead
    // line.
    uart().attach(nullptr);
    pc::set_vector(static_cast<uint8_t>(0x08 + uart().irq()), nullptr);
  }

  std::string step(const std::string& command, std::istringstream& in) {
    if (command == "com") {
      // A missing or unreadable number leaves 0, which the range check rejects.
      int number = 0;
      in >> number;
      if (number < 1 || number > 4) return "bad COM number";
      select(number);
    } else if (command == "detach") {
      uart().attach(nullptr);
    } else if (command == "attach") {
      // Gives back the same line object, not a fresh one as "com" does.
      uart().attach(line_.get());
    } else if (command == "push") {
      std::string bytes;
      if (!parse_bytes(in, bytes)) return "unterminated text";
      line_->inject(bytes);
    } else if (command == "serve") {
      uart().service();
    } else if (command == "out") {
      unsigned reg = 0, value = 0;
      in >> std::hex >> reg >> value;
      pc::outb(static_cast<uint16_t>(uart().base() + reg), static_cast<uint8_t>(value));
    } else if (command == "in") {
      unsigned reg = 0;
      std::string expected;
      in >> std::hex >> reg >> expected;
      // The register is read even when the expected value is *, because the read itself can clear
      // conditions in the chip.
      const uint8_t got = pc::inb(static_cast<uint16_t>(uart().base() + reg));
      if (expected != "*" && std::stoul(expected, nullptr, 16) != got)
        return "register " + std::to_string(reg) + " read " + hex(got) + ", expected " + expected;
    } else if (command == "cts" || command == "dsr" || command == "dcd" || command == "ri") {
      int on = 0;
      in >> on;
      if (command == "cts") line_->set_cts(on != 0);
      if (command == "dsr") line_->set_dsr(on != 0);
      if (command == "dcd") line_->set_dcd(on != 0);
      if (command == "ri") line_->set_ri(on != 0);
    } else if (command == "room") {
      std::string amount;
      in >> amount;
      if (amount == "any") {
        line_->unlimit_write_room();
      } else {
        line_->limit_write_room(std::stoul(amount));
      }
    } else if (command == "refuse") {
      int on = 0;
      in >> on;
      line_->refuse_writes(on != 0);
    } else if (command == "sent") {
      std::string expected;
      if (!parse_bytes(in, expected)) return "unterminated text";
      const std::string got = line_->take_sent();
      if (got != expected)
        return "line got " + printable(got) + ", expected " + printable(expected);
    } else if (command == "irq") {
      int expected = 0;
      in >> expected;
      // Cleared whether or not the check passes, so the next check counts from here. Interrupts
      // from earlier commands are already in, as they are delivered after each one.
      const int got = g_interrupts;
      g_interrupts = 0;
      if (got != expected)
        return std::to_string(got) + " interrupts, expected " + std::to_string(expected);
    } else if (command == "event" || command == "events") {
      std::string expected;
      // Takes the rest of the line, since an event such as "dtr=1 rts=1" contains blanks.
      std::getline(in >> std::ws, expected);
      if (command == "events") {
        if (pending_events_.empty()) pending_events_ = line_->take_events();
        if (!pending_events_.empty()) return "unexpected event \"" + pending_events_.front() + "\"";
        return "";
      }
      // Events come from the line in batches but are checked one at a time. The buffer is refilled
      // only when empty, so older events stay ahead of newer ones.
      if (pending_events_.empty()) pending_events_ = line_->take_events();
      if (pending_events_.empty()) return "no event, expected \"" + expected + "\"";
      const std::string got = pending_events_.front();
      pending_events_.erase(pending_events_.begin());
      if (got != expected) return "event \"" + got + "\", expected \"" + expected + "\"";
    } else {
      return "unknown command \"" + command + "\"";
    }
    return "";
  }

 private:
  pc::Uart8250& uart() { return pc::uart(com_); }

  void select(int number) {
    // Must come before com_ and line_ change: uart() goes by com_, and the old UART would
    // otherwise point to a destroyed line.
    if (line_) uart().attach(nullptr);
    com_ = number;
    line_ = std::make_unique<TestLine>();
    pending_events_.clear();
    uart().reset();
    uart().attach(line_.get());
    // Throws away events caused by the attachment itself, so a script sees only those its own
    // commands produce.
    line_->take_events();
    pc::set_vector(static_cast<uint8_t>(0x08 + uart().irq()), counting_handler);
    pc::outb(0x21, pc::inb(0x21) & static_cast<uint8_t>(~(1u << uart().irq())));
    g_interrupts = 0;
  }

  int com_ = 1;
  std::unique_ptr<TestLine> line_;
  std::vector<std::string> pending_events_;
};

}  // namespace

std::string run_uart_trace(const std::string& script) {
  SimHost host;
  pc::pic_reset();
  pc::enable_interrupts();
  TraceRun run;
  std::istringstream lines(script);
  std::string text;
  // Blank and comment lines are counted too, so the reported number matches the script.
  for (int number = 1; std::getline(lines, text); ++number) {
    const size_t comment = text.find('#');
    // The cut ignores quotes, so a # byte to be pushed is written as hex 23.
    if (comment != std::string::npos) text.erase(comment);
    std::istringstream in(text);
    std::string command;
    if (!(in >> command)) continue;
    std::string error;
    try {
      error = run.step(command, in);
    } catch (const std::exception&) {
      error = "cannot read the arguments";
    }
    // Comes before the error check and after the command, so that a following "irq" sees what this
    // command raised.
    pc::deliver_interrupts();
    if (!error.empty()) return "line " + std::to_string(number) + ": " + error;
  }
  return "";
}

}  // namespace zoka_test
