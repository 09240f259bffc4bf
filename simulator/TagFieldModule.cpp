/*
 * Serves the identification and Gen2 memory commands against the tag field built at construction.
 * The constructor picks the field and registers one handler per command code with the reader
 * model. `Boot` reloads the TID length and restarts the multi-tag rounds. Identification walks the
 * field and reports records, while memory commands act only on the tag `SingledOutGen2` returns.
 * Memory commands go through `Reach`, which checks the bank number, then the tag, then the range,
 * then the password, in that order, before the per-area lock checks of `Gen2Tag`.
 */
#include "TagFieldModule.h"

#include <algorithm>

#include "Modules.h"
#include "ParameterMemory.h"
#include "Payloads.h"
#include "Protocol.h"
#include "Reader.h"
#include "Scenario.h"

namespace sim {

namespace {

constexpr uint8_t kDefaultTidWords = 4;

}  // namespace

// A scenario takes precedence over --tags, and --tags takes precedence over the built-in field. A
// negative tag count means none was asked for.
TagFieldModule::TagFieldModule(ReaderModel &model) : model_(model) {
    const Options &o = model.options();
    if (const Scenario *scenario = model.scenario()) field_ = scenario->field;
    else if (o.tags >= 0) field_ = TagField::Generate(o.tags, o.seed);
    else field_ = TagField::Default();

    // The four identify commands share one handler, told apart by whether they are multi-tag and
    // whether the request carries a word count.
    model.Register(proto::kCmdIdentifySingle, [this](auto req) { return Identify(req, false, false); });
    model.Register(proto::kCmdIdentifyMultiple, [this](auto req) { return Identify(req, true, false); });
    model.Register(proto::kCmdIdentifySingleVar, [this](auto req) { return Identify(req, false, true); });
    model.Register(proto::kCmdIdentifyMultipleVar, [this](auto req) { return Identify(req, true, true); });
    model.Register(proto::kCmdGen2Read, [this](auto req) { return Gen2Read(req); });
    model.Register(proto::kCmdGen2Write, [this](auto req) { return Gen2Write(req); });
    model.Register(proto::kCmdGen2ContentList, [this](auto req) { return ContentList(req); });
    model.Register(proto::kCmdGen2InitEpcLength, [this](auto req) { return InitEpcLength(req); });
}

void TagFieldModule::Boot() {
    // A TID length of 0, or one past the 12 words a TID holds, falls back to 4 words.
    const uint8_t words = model_.Get<ParameterModule>().At(para::kTidLength);
    tidWords_ = (words == 0 || words > Gen2Tag::kTidWords) ? kDefaultTidWords : words;
    // Clearing the cursors makes the first multi-tag round after boot start at the first tag.
    isoCursor_ = 0;
    gen2Cursor_ = 0;
}

Gen2Tag *TagFieldModule::SingledOutGen2() {
    // The first live tag in vector order is chosen. ISO tags are never singled out, and killed
    // tags are skipped.
    for (auto &t : field_.gen2)
        if (!t.killed) return &t;
    return nullptr;
}

Reply TagFieldModule::Identify(std::span<const uint8_t> req, bool multiple, bool var) {
    // Plain requests are the tag type alone; variable requests add a word count.
    if (req.size() != (var ? 2u : 1u)) return Status(proto::kDevBadRequest);
    const uint8_t type = req[0];
    uint8_t words = 0;
    if (var) {
        words = req[1];
        // A variable length is refused for ISO tags, for zero words, and for more than the
        // variable maximum. An oversize TID length instead reports a memory range error.
        if (type == TAG_ISO18000_6B || words == 0 || words > payload::kMaxVarWords) return Status(proto::kDevBadRequest);
        if (type == TAG_GEN2_TID && words > Gen2Tag::kTidWords) return Status(proto::kDevMemoryRange);
    }
    if (type != TAG_ISO18000_6B && type != TAG_GEN2_EPC && type != TAG_GEN2_TID) return Status(proto::kDevBadRequest);

    const size_t limit = multiple ? kMaxRecords : 1;
    Reply r;
    // The buffer is sized for the worst case of `limit` full-size records after the count byte,
    // then cut to what was written.
    r.data.resize(1 + limit * (payload::kRecordHead + READER_MAX_ID_BYTES));
    uint8_t *out = r.data.data() + 1;
    size_t count = 0;

    // Multiple-tag rounds go on where the last one stopped, so a field larger than one reply is
    // covered call by call; a single-tag call answers the first tag.
    auto round = [&](auto &tags, size_t &cursor, auto emit) {
        const size_t total = tags.size();
        if (total == 0) return;
        // A single-tag call always starts at index 0 and leaves the cursor alone.
        const size_t start = multiple ? cursor % total : 0;
        size_t i = 0;
        for (; i < total && count < limit; ++i) {
            auto &t = tags[(start + i) % total];
            // Killed tags return false, so they use up a step of the walk without counting toward
            // the limit.
            if (emit(t)) ++count;
        }
        // The cursor goes on past the last tag looked at. For example, with 5 tags, cursor 3 and
        // limit 2, tags 3 and 4 are sent and the cursor becomes 0.
        if (multiple) cursor = (start + i) % total;
    };

    if (type == TAG_ISO18000_6B) {
        round(field_.iso, isoCursor_, [&](const IsoTag &t) {
            out += payload::PutRecord(out, type, t.antenna, t.memory.data(), IsoTag::kUidBytes);
            return true;
        });
    } else {
        const bool epc = type == TAG_GEN2_EPC;
        round(field_.gen2, gen2Cursor_, [&](const Gen2Tag &t) {
            if (t.killed) return false;
            if (epc) {
                // A variable count sends that many words from the start of the EPC whatever the PC
                // length says; otherwise the tag's own length is used.
                const uint8_t len = static_cast<uint8_t>(var ? words * 2 : t.EpcWords() * 2);
                out += payload::PutRecord(out, type, t.antenna, t.epcBank.data() + 4, len);
            } else {
                // Without a count, the TID length is the one taken from the parameter memory at
                // boot.
                const uint8_t len = static_cast<uint8_t>((var ? words : tidWords_) * 2);
                out += payload::PutRecord(out, type, t.antenna, t.tid.data(), len);
            }
            return true;
        });
    }
    // The first reply byte is the number of records, followed by the records themselves.
    r.data[0] = static_cast<uint8_t>(count);
    r.data.resize(size_t(out - r.data.data()));
    return r;
}

namespace {

// Gen2 memory request layout: a 4-byte access password, then bank, word address and word count,
// one byte each.
struct MemoryRequest {
    uint32_t password;
    uint8_t bank;
    uint8_t address;
    uint8_t count;
};

MemoryRequest ParseMemoryRequest(std::span<const uint8_t> req) {
    // This assumes at least 7 bytes; both callers check the header length first.
    return {payload::GetU32(req.data()), req[4], req[5], req[6]};
}

// Checks what every Gen2 memory access shares: a tag, a known bank, the range, the password.
// Returns the bank's bytes from the word address on and whether the password secured the tag,
// or sets `status`.
std::span<uint8_t> Reach(Gen2Tag *tag, const MemoryRequest &m, uint8_t &status, bool &secured) {
    status = proto::kDevOk;
    // The bank is checked before the tag, so a bad bank number is a bad request even with no tag
    // in the field.
    if (m.bank > kBankUser) {
        status = proto::kDevBadRequest;
        return {};
    }
    if (!tag) {
        status = proto::kDevNoTag;
        return {};
    }
    const std::span<uint8_t> bank = tag->Bank(m.bank);
    const size_t from = size_t(m.address) * 2, bytes = size_t(m.count) * 2;
    // The test is written as a subtraction so it cannot overflow. For example, USER holds 64
    // bytes: address 30 with count 4 gives from 60 and 8 bytes, and 8 > 64 - 60 is refused.
    if (from > bank.size() || bytes > bank.size() - from) {
        status = proto::kDevMemoryRange;
        return {};
    }
    // A zero password asks for no access check; any other must match the tag's.
    const Gen2Tag::Access access = tag->AccessWith(m.password);
    if (access == Gen2Tag::Access::kDenied) {
        status = proto::kDevAccessDenied;
        return {};
    }
    secured = access == Gen2Tag::Access::kSecured;
    // With a zero count this is an empty span at `from`, and the lock checks then pass.
    return bank.subspan(from, bytes);
}

}  // namespace

Reply TagFieldModule::Gen2Read(std::span<const uint8_t> req) {
    if (req.size() != payload::kGen2Head) return Status(proto::kDevBadRequest);
    const MemoryRequest m = ParseMemoryRequest(req);
    // The word count is limited before any tag is looked at.
    if (m.count > payload::kMaxReadWords) return Status(proto::kDevBadRequest);
    Gen2Tag *tag = SingledOutGen2();
    uint8_t status;
    bool secured = false;
    const auto words = Reach(tag, m, status, secured);
    if (status != proto::kDevOk) return Status(status);
    // A password area locked against the open state, or for good, cannot be read.
    if (!tag->MayRead(m.bank, m.address, m.count, secured)) return Status(proto::kDevAccessDenied);
    return Reply{proto::kDevOk, std::vector<uint8_t>(words.begin(), words.end())};
}

Reply TagFieldModule::Gen2Write(std::span<const uint8_t> req) {
    if (req.size() < payload::kGen2Head) return Status(proto::kDevBadRequest);
    const MemoryRequest m = ParseMemoryRequest(req);
    // The data must be exactly count words, neither short nor trailing.
    if (req.size() != payload::kGen2Head + size_t(m.count) * 2) return Status(proto::kDevBadRequest);
    Gen2Tag *tag = SingledOutGen2();
    uint8_t status;
    bool secured = false;
    const auto words = Reach(tag, m, status, secured);
    if (status != proto::kDevOk) return Status(status);
    if (!tag->MayWrite(m.bank, m.address, m.count, secured)) return Status(proto::kDevAccessDenied);
    std::copy(req.begin() + payload::kGen2Head, req.end(), words.begin());
    // Any EPC-bank write, including one to the PC word or to the stored CRC bytes, is followed by
    // a fresh CRC over the new contents.
    if (m.bank == kBankEpc) tag->UpdateCrc();
    return Status(proto::kDevOk);
}

Reply TagFieldModule::ContentList(std::span<const uint8_t> req) {
    if (req.size() != payload::kContentHead) return Status(proto::kDevBadRequest);
    const uint8_t flags = req[0];
    // Only the three area flags are allowed, and `ContentAreasFit` judges the requested counts.
    if ((flags & ~payload::kAreaMask) || !payload::ContentAreasFit(req.data())) return Status(proto::kDevBadRequest);
    const Gen2Tag *tag = SingledOutGen2();
    if (!tag) return Status(proto::kDevNoTag);
    Reply r;
    // The reply echoes the request header, then appends the flagged areas in EPC, TID, USER order.
    // The EPC area starts after the CRC and PC words.
    r.data.assign(req.begin(), req.end());
    auto add = [&](uint8_t bit, uint8_t words, const uint8_t *from) {
        if (flags & bit) r.data.insert(r.data.end(), from, from + size_t(words) * 2);
    };
    add(payload::kAreaEpc, req[1], tag->epcBank.data() + 4);
    add(payload::kAreaTid, req[2], tag->tid.data());
    add(payload::kAreaUser, req[3], tag->user.data());
    return r;
}

Reply TagFieldModule::InitEpcLength(std::span<const uint8_t> req) {
    if (req.size() != 1 || req[0] < Gen2Tag::kMinEpcWords || req[0] > Gen2Tag::kMaxEpcWords)
        return Status(proto::kDevBadRequest);
    Gen2Tag *tag = SingledOutGen2();
    if (!tag) return Status(proto::kDevNoTag);
    // The PC word lies in the EPC bank and is locked with it; no password comes with this command.
    if (!tag->MayWrite(kBankEpc, 1, 1, tag->AccessWith(0) == Gen2Tag::Access::kSecured))
        return Status(proto::kDevAccessDenied);
    // Only the length bits and the CRC change; the EPC words stay as they are.
    tag->SetEpcWords(req[0]);
    return Status(proto::kDevOk);
}

std::unique_ptr<Module> MakeTagFieldModule(ReaderModel &model) { return std::make_unique<TagFieldModule>(model); }

}  // namespace sim
