// Batch receive, ZMODEM (started by the detector) or YMODEM batch (from
// the receive menu): the window, the keyboard abort, the end of the
// session.
#include "transfer/batch/batch_receive.h"

#include <memory>

#include "config/config_block.h"
#include "pc/cp437.h"
#include "pc/dos_files.h"
#include "screen/screen.h"
#include "serial/line_settings.h"
#include "transfer/batch/batch_progress.h"
#include "transfer/batch/batch_protocols.h"
#include "transfer/menus/status_window.h"
#include "transfer/services.h"
#include "transfer/xmodem/ymodem_batch_receiver.h"
#include "transfer/zmodem/zmodem_port_link.h"
#include "transfer/zmodem/zmodem_receiver.h"

void batch_receive(int mode) {
  batch_window.open(TransferDirection::receive);
  if (mode == kBatchZmodem)
    put_text_at(28, 8, " RECEPTION Z-MODEM ", kAttrTitle);
  else
    put_text_at(30, 8, " RECEPTION Y-MODEM Batch ", kAttrTitle);
  ZmPortLink link(line_settings.port);
  batch_receive_files(mode, link);
}

void zmodem_receive(int from_menu) {
  batch_receive(from_menu ? kBatchYmodem : kBatchZmodem);
}

bool batch_receive_files(int mode, ZmLink& link) {
  batch_progress = BatchProgress{};
  auto zmodem = std::make_unique<ZmodemReceiver>();
  auto ymodem = std::make_unique<YmodemBatchReceiver>();
  zm::Session& s = mode == kBatchZmodem ? zmodem->s : ymodem->s;
  s.link = &link;
  s.message = batch_message;
  BatchFile& file = mode == kBatchZmodem ? zmodem->file : ymodem->file;
  // While a file is open the window follows the subpacket being read.
  link.while_waiting = [&s, &file] {
    if (file.handle == pc::kDosNoHandle || !progress_refresh_due()) return;
    batch_progress.in_flight = -static_cast<int32_t>(s.rx_partial);
    batch_show_progress();
  };
  bool ok = false;
  bool stopped = false;
  try {
    if (mode == kBatchZmodem) {
      zmodem->local_management = config.zmodem_resume ? kManageAppend : 0;
      link.start_recording();
      ok = zmodem_receive_files(*zmodem);
    } else {
      ok = ymodem_receive_files(*ymodem);
    }
  } catch (const ZmUserAbort&) {
    batch_message("Arrêt par l'utilisateur."_cp437);
    stopped = true;
  }
  link.while_waiting = nullptr;
  // No header ever held: the start was a false one, and what the receive
  // took from the line is session text.
  if (link.recording() && !stopped) link.give_back();
  if (!ok) zm::send_cancel(s);
  // What the sender still sends after the user's stop is no text for the
  // terminal.
  if (stopped) drain_line_after_stop();
  if (file.handle != pc::kDosNoHandle) {
    // A ZMODEM partial file stays for a later resume.
    const bool drop = !ok && mode == kBatchYmodem;
    if (drop) batch_message("Suppression fichier Incomplet");
    batch_file_abandon(file, !drop);
  }
  // Only a batch that ended well says so; a failed one keeps the failure
  // it showed on the message line.
  if (ok)
    batch_message(mode == kBatchZmodem ? "Transfert Z-Modem Terminé ."_cp437
                                       : "Transfert Y-Modem Batch Terminé ."_cp437);
  alarm_beep(3);
  return ok;
}
