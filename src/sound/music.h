// Speaker, window sounds and the tune player.
#pragma once
#include <cstdint>

// Session switches, set from the configuration record when it is applied
// and cleared for one run by the words MUET and NOMUSIC of ZOKA.
extern uint8_t sound_effects_active;  // effect_open / effect_close sound
extern uint8_t ansi_music_active;     // tunes received in ANSI mode play

// 1 after MB in a tune: the ANSI step keeps running between its commands.
// Not reset by play_tune; the ANSI emulator clears it after each tune.
extern int16_t tune_background;
// What runs between the commands of a background tune (the ANSI emulator
// sets its step here); nothing when null.

// Square wave of channel 2 on the speaker (0 Hz is taken as silence).
void speaker_on(uint16_t frequency_hz);
void speaker_off();

// The two-tone window sounds, when sound effects are active.
void effect_open();
void effect_close();

// Plays a tune of the music language; returns when it ends. With `stop`,
// asked before each command and whenever something happens while a note
// or a rest lasts, a true answer silences the speaker and ends the tune
// there: play_tune then returns false.
bool play_tune(const char* tune, bool (*stop)() = nullptr);
