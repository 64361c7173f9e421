// The cyclic byte scrambler and the "qvq!" marker of scrambled files. Scrambling twice
// gives the bytes back, so one routine serves both ways.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr char kScrambleMarker[4] = {'q', 'v', 'q', '!'};

// Scramble or unscramble in place; the key position starts at 0 on every call.
uint8_t* __qv_encrypt(uint8_t* buffer, size_t length);
uint8_t* __qv_decrypt(uint8_t* buffer, size_t length);
// True when the buffer is longer than 3 bytes and starts with the marker.
bool __qv_is_encrypted(const uint8_t* buffer, size_t length);
// A new buffer (release with delete[]) of length + 4: the marker, then a scrambled copy.
uint8_t* __qv_encrypt_new(const uint8_t* bytes, size_t length);
