#include "sound/tune_tables.h"

// Close to 68 x 2^(k/12) and through the values the music language was
// published with (0, 12, 24, 36, 48, 57, 60, 72 and 83), log-interpolated
// between them.
const uint16_t kNoteNumberHz[kNoteNumberCount] = {
    68,   72,   76,   81,   86,   91,   96,   102,  108,  114,  121,  128,   //
    136,  144,  153,  162,  171,  182,  192,  204,  216,  229,  242,  257,   //
    272,  288,  305,  323,  342,  363,  384,  407,  431,  456,  483,  512,   //
    542,  574,  608,  644,  682,  722,  764,  809,  857,  908,  961,  1018,  //
    1078, 1142, 1209, 1280, 1356, 1436, 1521, 1610, 1705, 1806, 1913, 2025,  //
    2145, 2272, 2406, 2548, 2698, 2857, 3026, 3204, 3393, 3594, 3806, 4030,  //
    4268, 4520, 4787, 5069, 5368, 5685, 6020, 6376, 6752, 7150, 7572, 8019,
};

uint16_t note_frequency_hz(int semitone, int octave) {
  // C flat is the B below, B sharp the C above.
  if (semitone < 0) {
    semitone = 11;
    --octave;
  } else if (semitone > 11) {
    semitone = 0;
    ++octave;
  }
  uint32_t hz = kNoteValueHz[semitone];
  // Octaves 0..6 double as the multiplier table does; 7 and above, which
  // '>' and 'O' can reach, go on doubling; below 0 (C flat of octave 0)
  // halves.
  if (octave < 0)
    hz /= 2;
  else
    hz <<= (octave > 10 ? 10 : octave);
  if (hz > 0xFFFF) hz = 0xFFFF;
  return static_cast<uint16_t>(hz);
}
