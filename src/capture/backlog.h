// Back-log of everything shown (replay viewer comes with its own module).
#pragma once
#include <cstdint>

bool backlog_allocate();
void backlog_store(uint8_t byte);
void backlog_unstore();
