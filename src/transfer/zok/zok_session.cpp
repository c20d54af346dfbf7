#include "transfer/zok/zok_session.h"

#include "serial/line_settings.h"

int32_t zok_speed_estimate() {
  if (line_settings.v23_active && line_settings.speed == 75) return 87;
  return static_cast<int32_t>(line_settings.speed / 300) * 21;
}

const char* zok_level_text(int level, bool sender) {
  if (level <= 0) return "CheckSum";
  if (level == 1) return sender ? "CRC" : "CRC ";
  if (level == 2) return "CRC + zok II";
  if (level == 3) return "CRC + zok III";
  return "CRC";
}
