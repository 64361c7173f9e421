// The program's scrambling constants, in one place: whatever scrambles and whatever
// unscrambles reads them from here. Changing any of them makes existing scrambled
// texts and files unreadable.
#pragma once

#include <cstdint>

namespace scramble {

// Byte scrambler: byte k becomes ~(byte + kByteKey[k % 8]).
inline constexpr uint8_t kByteKey[8] = {0x5a, 0x13, 0xc7, 0x2e, 0x81, 0x64, 0xf9, 0x3b};

// Text scrambler: byte i has kTextStep * i + kTextOffset added before Base64.
inline constexpr uint32_t kTextStep = 7;
inline constexpr uint32_t kTextOffset = 31;

}  // namespace scramble
