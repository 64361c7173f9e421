// Standard Base64 (RFC 4648 alphabet, "=" padding) and the two position scramblers that
// hide identifiers in the program as text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Room needed to encode n bytes, terminator and line breaks included.
size_t qv_base64_encode_len(size_t n);
// Encodes n bytes into dest (at least qv_base64_encode_len(n) bytes); with line_breaks a
// "\r\n" follows every 76 characters of full groups. Returns the text length plus one.
size_t qv_base64_encode(char* dest, const void* src, size_t n, bool line_breaks);
// Room needed to decode the text (an upper bound).
size_t qv_base64_decode_len(const char* text);
// Decodes the text up to its first character that is neither alphabet nor whitespace;
// whitespace is skipped between groups of four. Returns the number of bytes written.
size_t qv_base64_decode(void* dest, const char* text);

// Convenience forms over std::string.
std::string qv_base64_encode_string(const void* src, size_t n);
std::string qv_base64_decode_string(std::string_view text);

// Position scramble then Base64 (no line breaks); the decoders undo both. The first
// variant reduces modulo 255 and so cannot restore byte 255; it is for printable text.
std::string qvBase64Encode(const void* src, size_t n);
std::string qvBase64EncodeV2(const void* src, size_t n);
std::string qvBase64Decode(std::string_view text);
std::string qvBase64DecodeV2(std::string_view text);
