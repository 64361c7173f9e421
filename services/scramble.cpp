/*
 * Adds a repeating 8-byte key to a buffer and inverts the bits, in place or into a new marked
 * copy.
 */
#include "services/scramble.h"

#include <cstring>

#include "services/scramble_constants.h"

uint8_t* __qv_encrypt(uint8_t* buffer, size_t length) {
    for (size_t k = 0; k < length; ++k)
        buffer[k] = static_cast<uint8_t>(~(buffer[k] + scramble::kByteKey[k % 8]));
    return buffer;
}

uint8_t* __qv_decrypt(uint8_t* buffer, size_t length) {
    // The same pass undoes itself: ~x is -x - 1 modulo 256, so the second key addition cancels the
    // first.
    return __qv_encrypt(buffer, length);
}

bool __qv_is_encrypted(const uint8_t* buffer, size_t length) {
    return buffer && length > 3 && std::memcmp(buffer, kScrambleMarker, 4) == 0;
}

uint8_t* __qv_encrypt_new(const uint8_t* bytes, size_t length) {
    auto* out = new uint8_t[length + 4];
    std::memcpy(out, kScrambleMarker, 4);
    if (length > 0) std::memcpy(out + 4, bytes, length);
    __qv_encrypt(out + 4, length);
    return out;
}
