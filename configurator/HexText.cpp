#include "HexText.h"

#include "WindowRules.h"

namespace {

// The whole character code decides which offset applies; only the result is cut to 8 bits,
// so a pasted character beyond Latin-1 is not mistaken for a digit.
uint8_t DigitValue(QChar c) {
    const unsigned code = c.unicode();
    return static_cast<uint8_t>(code < ':' ? code - 48 : code - 55);
}

}  // namespace

std::vector<uint8_t> HexTextToBytes(const QString &text) {
    std::vector<uint8_t> bytes(static_cast<size_t>(text.size() / 2));
    for (size_t i = 0; i < bytes.size(); ++i) {
        const auto at = static_cast<qsizetype>(2 * i);
        bytes[i] = static_cast<uint8_t>(16 * DigitValue(text[at]) + DigitValue(text[at + 1]));
    }
    return bytes;
}

QString BytesToHexText(std::span<const uint8_t> bytes) {
    return BytesToHex(bytes.data(), static_cast<int>(bytes.size()), false);
}
