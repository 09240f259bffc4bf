// The tags in the simulated reader's field: ISO 18000-6B tags with byte memory and Gen2 tags with
// their four memory banks. Each tag keeps the whole of its state here, so that later commands
// (locks, kill, EAS, ISO byte memory) only add fields and handlers, never a new shape.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

// ISO 18000-6B: 256 bytes of byte-addressed memory, the first 8 being the UID, then the user
// area from byte 8.
struct IsoTag {
    static constexpr size_t kMemoryBytes = 256;
    static constexpr size_t kUidBytes = 8;
    static constexpr size_t kUserStart = kUidBytes;

    uint8_t antenna = 1;
    std::array<uint8_t, kMemoryBytes> memory{};
    // A lock bit per byte; a locked byte stays as it is for good. The UID is locked at the factory.
    std::bitset<kMemoryBytes> locked{(1ull << kUidBytes) - 1};

    std::span<const uint8_t> Uid() const { return std::span(memory).first(kUidBytes); }
    // True when any byte of [address, address + count) is locked.
    bool AnyLocked(size_t address, size_t count) const {
        for (size_t i = address; i < address + count && i < kMemoryBytes; ++i)
            if (locked[i]) return true;
        return false;
    }
};

// Gen2 memory banks, numbered as on the wire.
enum Gen2Bank : uint8_t { kBankReserved = 0, kBankEpc = 1, kBankTid = 2, kBankUser = 3 };

// Gen2: the EPC bank holds the stored CRC, the PC word and room for 15 EPC words; the EPC length
// the tag reports lives in the top five bits of the PC word.
struct Gen2Tag {
    static constexpr size_t kReservedWords = 4;  // kill password, access password
    static constexpr size_t kEpcBankWords = 2 + 15;
    static constexpr size_t kTidWords = 12;
    static constexpr size_t kUserWords = 32;
    static constexpr uint8_t kMinEpcWords = 6;
    static constexpr uint8_t kMaxEpcWords = 15;

    uint8_t antenna = 1;
    std::array<uint8_t, kReservedWords * 2> reserved{};
    std::array<uint8_t, kEpcBankWords * 2> epcBank{};
    std::array<uint8_t, kTidWords * 2> tid{};
    std::array<uint8_t, kUserWords * 2> user{};
    // Lock areas, in the order of the lock payload.
    enum LockArea : uint8_t { kAreaKill, kAreaAccess, kAreaEpc, kAreaTid, kAreaUser, kLockAreas };
    // Gen2's lock states as two bits: bit 1 asks for the access password, bit 0 makes the state
    // permanent. For a password area the state governs reading as well as writing.
    enum LockState : uint8_t {
        kWritable = 0,
        kPermanentlyWritable = 1,
        kPasswordWritable = 2,
        kPermanentlyLocked = 3,
    };
    static constexpr bool Permanent(LockState s) { return s & 1; }

    // Two bits per area, area a at bits 2a and 2a+1; the TID comes locked from the factory.
    uint16_t lockBits = uint16_t(kPermanentlyLocked << (2 * kAreaTid));
    bool killed = false;   // gone from the field for the rest of the run
    bool eas = false;

    LockState Lock(LockArea a) const { return LockState((lockBits >> (2 * a)) & 3); }
    void SetLock(LockArea a, LockState s) {
        lockBits = uint16_t((lockBits & ~(3u << (2 * a))) | (unsigned(s) << (2 * a)));
    }

    // What a password opens. 0 leaves the tag open, unless its own access password is 0, which
    // secures it at once; any other password must be the tag's.
    enum class Access { kDenied, kOpen, kSecured };
    Access AccessWith(uint32_t password) const {
        if (password == 0) return AccessPassword() == 0 ? Access::kSecured : Access::kOpen;
        return password == AccessPassword() ? Access::kSecured : Access::kDenied;
    }

    // Whether the words [word, word + count) of a bank may be written, or read, in the open or
    // the secured state. Reads are locked only in the password areas of the reserved bank.
    bool MayWrite(uint8_t bank, size_t word, size_t count, bool secured) const {
        return Allows(bank, word, count, secured, true);
    }
    bool MayRead(uint8_t bank, size_t word, size_t count, bool secured) const {
        return Allows(bank, word, count, secured, false);
    }

    // EPC length in words as the PC word gives it, never past the bank.
    uint8_t EpcWords() const;
    std::span<const uint8_t> Epc() const { return std::span(epcBank).subspan(4, size_t(EpcWords()) * 2); }
    // Sets the EPC (6 to 15 words) and the PC length bits, and recomputes the stored CRC.
    void SetEpc(std::span<const uint8_t> epc);
    // Sets the length bits of the PC word, leaving the EPC words in memory as they are.
    void SetEpcWords(uint8_t words);
    // The stored CRC over the PC word and the EPC, as a tag computes it.
    void UpdateCrc();

    uint32_t KillPassword() const;
    uint32_t AccessPassword() const;

    // A bank's bytes, or an empty span for a bank that does not exist.
    std::span<uint8_t> Bank(uint8_t bank);

private:
    static bool Opens(LockState s, bool secured) {
        return s == kWritable || s == kPermanentlyWritable || (s == kPasswordWritable && secured);
    }
    bool Allows(uint8_t bank, size_t word, size_t count, bool secured, bool write) const {
        if (count == 0) return true;
        switch (bank) {
        case kBankReserved:
            // Words 0-1 hold the kill password, words 2-3 the access password.
            return (word >= 2 || Opens(Lock(kAreaKill), secured)) &&
                   (word + count <= 2 || Opens(Lock(kAreaAccess), secured));
        case kBankEpc: return !write || Opens(Lock(kAreaEpc), secured);
        case kBankTid: return !write || Opens(Lock(kAreaTid), secured);
        case kBankUser: return !write || Opens(Lock(kAreaUser), secured);
        default: return false;
        }
    }
};

struct TagField {
    std::vector<IsoTag> iso;
    std::vector<Gen2Tag> gen2;

    // A few tags of each kind with fixed IDs (listed in simulator/README.md).
    static TagField Default();
    // `count` Gen2 tags with 12-byte EPCs, distinct EPCs and TIDs; the same seed gives the same field.
    static TagField Generate(int count, uint32_t seed);
    // The "tags" of a scenario document (Scenario.h). Throws std::runtime_error with a message
    // naming the tag and the field at fault.
    static TagField FromScenarioText(std::string_view json);
};

// Hex text to bytes; blanks are allowed between byte pairs. Throws std::runtime_error.
std::vector<uint8_t> ParseHex(std::string_view text);

}  // namespace sim
