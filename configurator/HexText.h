// Hex text as the pages type and show it: two characters per byte, the first the high nibble,
// no separators.
#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// Text of L characters to L div 2 bytes. A character whose code is below ':' counts c - 48, any
// other c - 55, computed in 8 bits, so "0"-"9" and "A"-"F" give their values; an unpaired last character is ignored.
std::vector<uint8_t> HexTextToBytes(const QString &text);

// Each byte as two upper-case hex digits, high nibble first.
QString BytesToHexText(std::span<const uint8_t> bytes);
