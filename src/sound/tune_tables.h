// Pitch tables of the tune player and the frequency of a note.
#pragma once
#include <cstdint>

// Octave-0 values of C, C#, D ... B in Hz.
inline constexpr uint16_t kNoteValueHz[12] = {65, 69, 73, 77, 82, 86, 91, 97, 103, 109, 115, 122};

// The N command's table; entry 0 is never played (N0 is a rest).
inline constexpr int kNoteNumberCount = 84;
extern const uint16_t kNoteNumberHz[kNoteNumberCount];

// Frequency of a note letter: semitone 0 (C) .. 11 (B) raised or lowered by
// an accidental (-1 is C flat, 12 is B sharp), in octave 0..9. Never 0.
uint16_t note_frequency_hz(int semitone, int octave);
