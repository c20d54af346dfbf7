// The speed fields of the settings record (`baud_rate` of the record and of
// each directory entry): 16 bits, written long before speeds above 65535
// were offered. docs/settings-record.md gives the layout.
#pragma once
#include <cstdint>

// What a speed field holds for `bauds`: speeds up to 65535 as they are,
// 115200 and 230400 as their low 16 bits (C200h, 8400h), values no older
// record holds for a speed of its list; another speed above 65535 as the
// listed one below it.
uint16_t speed_field(uint32_t bauds);
// The speed a field stands for: C200h and 8400h read as 115200 and 230400,
// every other value as it is, so a record written before the faster
// speeds reads the same.
uint32_t speed_of_field(uint16_t field);
