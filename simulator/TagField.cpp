/*
 * Builds the simulated tag population and keeps each Gen2 tag's EPC bank self-consistent, so that
 * the PC length bits and the stored CRC always follow the EPC bytes. `SetEpc` writes the EPC bytes
 * and calls `SetEpcWords`, which updates the PC length and then calls `UpdateCrc`. Anything that
 * changes the EPC bank afterwards must call `UpdateCrc` again. `Default` gives a fixed field, and
 * `Generate` gives a reproducible random field from one seeded engine, so the order of the random
 * draws is part of its output. `ParseHex` turns the hex text of scenarios into bytes.
 */
#include "TagField.h"

#include <algorithm>
#include <random>
#include <stdexcept>

#include "PayloadBytes.h"
#include "Protocol.h"

namespace sim {

namespace {

constexpr uint8_t kTidHead[4] = {0xE2, 0x80, 0x11, 0x05};  // class E2, designer and model

// A TID whose first eight bytes differ from tag to tag: the readers that show 4 words still
// tell the tags apart.
void MakeTid(Gen2Tag &t, uint32_t serial, std::mt19937 *rng) {
    // The TID is laid out as the four fixed head bytes, then the 32-bit serial in bytes 4-7, then
    // a tail that fills the rest of the bank.
    std::copy(std::begin(kTidHead), std::end(kTidHead), t.tid.begin());
    payload::PutU32(t.tid.data() + 4, serial);
    // With an engine the tail is random; without one, byte i is simply i. Each engine call here
    // advances the shared generator, so it changes every tag generated after it.
    for (size_t i = 8; i < t.tid.size(); ++i) t.tid[i] = rng ? static_cast<uint8_t>((*rng)()) : static_cast<uint8_t>(i);
}

// Fixed tags use no engine, so their TIDs differ only in the serial bytes.
Gen2Tag MakeGen2(uint8_t antenna, std::span<const uint8_t> epc, uint32_t serial) {
    Gen2Tag t;
    t.antenna = antenna;
    t.SetEpc(epc);
    MakeTid(t, serial, nullptr);
    return t;
}

IsoTag MakeIso(uint8_t antenna, std::span<const uint8_t> uid) {
    IsoTag t;
    t.antenna = antenna;
    // Only the UID bytes are written; the rest of memory stays zero. The lock bitset's default
    // already covers the UID bytes.
    std::copy(uid.begin(), uid.end(), t.memory.begin());
    return t;
}

}  // namespace

// The length is the top five bits of the PC's first byte; for example, 0x30 >> 3 gives 6 words.
// Five bits can say up to 31, so the length is clamped to 15 to stay inside the bank.
uint8_t Gen2Tag::EpcWords() const { return std::min<uint8_t>(epcBank[2] >> 3, kMaxEpcWords); }

void Gen2Tag::SetEpc(std::span<const uint8_t> epc) {
    // Input is cut to 30 bytes. An odd byte count stores its last byte, but that byte lies past
    // the reported length, since n / 2 rounds down; for example, 13 bytes give 6 words.
    const size_t n = std::min(epc.size(), size_t(kMaxEpcWords) * 2);
    std::copy_n(epc.begin(), n, epcBank.begin() + 4);
    // Zeroing the tail keeps no trace of a longer, earlier EPC.
    std::fill(epcBank.begin() + 4 + n, epcBank.end(), 0);
    SetEpcWords(static_cast<uint8_t>(n / 2));
}

void Gen2Tag::SetEpcWords(uint8_t words) {
    // The low three bits of the PC byte are kept, and only the length field is replaced.
    epcBank[2] = static_cast<uint8_t>((epcBank[2] & 0x07) | (words << 3));
    UpdateCrc();
}

void Gen2Tag::UpdateCrc() {
    // CRC-16 of ISO/IEC 13239: the CCITT register, complemented at the end.
    const uint16_t crc = static_cast<uint16_t>(~proto::Crc16(std::span(epcBank).subspan(2, 2 + size_t(EpcWords()) * 2)));
    // The CRC is stored high byte first in bytes 0-1, ahead of the PC word.
    epcBank[0] = static_cast<uint8_t>(crc >> 8);
    epcBank[1] = static_cast<uint8_t>(crc);
}

uint32_t Gen2Tag::KillPassword() const {
    // The kill password is reserved bytes 0-3, and the access password below is bytes 4-7.
    return payload::GetU32(reserved.data());
}

uint32_t Gen2Tag::AccessPassword() const {
    return payload::GetU32(reserved.data() + 4);
}

std::span<uint8_t> Gen2Tag::Bank(uint8_t bank) {
    switch (bank) {
    case kBankReserved: return reserved;
    case kBankEpc: return epcBank;
    case kBankTid: return tid;
    case kBankUser: return user;
    // Callers reject bank numbers above kBankUser before they get here; an empty span is left for
    // any other caller.
    default: return {};
    }
}

TagField TagField::Default() {
    TagField f;
    const uint8_t iso1[] = {0xE0, 0x04, 0x01, 0x00, 0x00, 0x00, 0xA0, 0x01};
    const uint8_t iso2[] = {0xE0, 0x04, 0x01, 0x00, 0x00, 0x00, 0xA0, 0x02};
    const uint8_t iso3[] = {0xE0, 0x04, 0x01, 0x00, 0x00, 0x00, 0xA0, 0x03};
    // ISO tags go on antennas 1, 2 and 4; the Gen2 tags below go on antennas 1-3 with serials 1-3.
    f.iso.push_back(MakeIso(1, iso1));
    f.iso.push_back(MakeIso(2, iso2));
    f.iso.push_back(MakeIso(4, iso3));
    const uint8_t epc1[] = {0x30, 0x08, 0x33, 0xB2, 0xDD, 0xD9, 0x01, 0x40, 0x00, 0x00, 0x00, 0x01};
    const uint8_t epc2[] = {0x30, 0x08, 0x33, 0xB2, 0xDD, 0xD9, 0x01, 0x40, 0x00, 0x00, 0x00, 0x02};
    const uint8_t epc3[] = {0x30, 0x34, 0x25, 0x7B, 0xF7, 0x19, 0x4E, 0x40,
                            0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03};
    f.gen2.push_back(MakeGen2(1, epc1, 0x00000001));
    f.gen2.push_back(MakeGen2(2, epc2, 0x00000002));
    f.gen2.push_back(MakeGen2(3, epc3, 0x00000003));
    return f;
}

TagField TagField::Generate(int count, uint32_t seed) {
    TagField f;
    // A zero or negative count gives an empty field without seeding an engine.
    if (count <= 0) return f;
    std::mt19937 rng(seed);
    // Multiplying by an odd constant is a bijection on 32 bits, so these serials never repeat.
    const uint32_t offset = rng();
    f.gen2.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        // The serial goes into both EPC bytes 8-11 and TID bytes 4-7, so distinct serials make
        // both IDs distinct.
        const uint32_t serial = uint32_t(i) * 0x9E3779B1u + offset;
        uint8_t epc[12];
        // Every generated EPC is 12 bytes, which is 6 words, with a fixed first byte.
        epc[0] = 0x30;
        for (int b = 1; b < 8; ++b) epc[b] = static_cast<uint8_t>(rng());
        payload::PutU32(epc + 8, serial);
        Gen2Tag t;
        // The antenna is drawn uniformly enough from 1-4.
        t.antenna = static_cast<uint8_t>(1 + rng() % 4);
        t.SetEpc(epc);
        MakeTid(t, serial, &rng);
        f.gen2.push_back(t);
    }
    return f;
}

std::vector<uint8_t> ParseHex(std::string_view text) {
    std::vector<uint8_t> out;
    int high = -1;
    for (char c : text) {
        // A blank is skipped only between digit pairs. For example, "0A 1b" gives {0x0A, 0x1B},
        // but "A B" throws because the blank follows a lone digit.
        if (c == ' ' && high < 0) continue;
        int v;
        if (c >= '0' && c <= '9') v = c - '0';
        else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
        else throw std::runtime_error("'" + std::string(text) + "' is not hex");
        if (high < 0) {
            high = v;
        } else {
            out.push_back(static_cast<uint8_t>(high * 16 + v));
            high = -1;
        }
    }
    // A lone trailing digit is an error rather than being dropped.
    if (high >= 0) throw std::runtime_error("'" + std::string(text) + "' has an odd number of hex digits");
    return out;
}

}  // namespace sim
