// Speaker, window sounds and the tune player.
#pragma once
#include <cstdint>

extern uint8_t sound_effects_active;
extern uint8_t ansi_music_active;

void speaker_on(uint16_t frequency_hz);
void speaker_off();
void effect_open();
void effect_close();
void play_tune(const char* tune);
