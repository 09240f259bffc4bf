// ISO 18000-6B byte memory: read, write and byte lock on the tag the reader singles out.
#include <algorithm>

#include "Modules.h"
#include "PayloadsIso.h"
#include "Protocol.h"
#include "TagFieldModule.h"

namespace sim {

namespace {

// A reply that starts with the tag's UID.
Reply WithUid(const IsoTag &tag) { return Reply{proto::kDevOk, std::vector<uint8_t>(tag.Uid().begin(), tag.Uid().end())}; }

// True when [address, address + count) lies inside the memory; an empty range at its end does.
bool InMemory(uint32_t address, size_t count) {
    return address <= IsoTag::kMemoryBytes && count <= IsoTag::kMemoryBytes - address;
}

class IsoMemoryModule : public Module {
public:
    explicit IsoMemoryModule(ReaderModel &model) : model_(model) {
        model.Register(proto::kCmdIsoRead, [this](auto req) { return Read(req); });
        model.Register(proto::kCmdIsoWrite, [this](auto req) { return Write(req); });
        model.Register(proto::kCmdIsoLock, [this](auto req) { return Lock(req); });
    }

private:
    // The first ISO tag of the field, or null.
    IsoTag *SingledOut() {
        auto &iso = model_.Get<TagFieldModule>().Field().iso;
        return iso.empty() ? nullptr : &iso.front();
    }

    Reply Read(std::span<const uint8_t> req) {
        if (req.size() != payload::kIsoReadHead) return Status(proto::kDevBadRequest);
        const uint32_t address = payload::GetU32(req.data());
        const uint16_t length = payload::GetU16(req.data() + 4);
        if (length > payload::kIsoMaxRead) return Status(proto::kDevBadRequest);
        const IsoTag *tag = SingledOut();
        if (!tag) return Status(proto::kDevNoTag);
        if (!InMemory(address, length)) return Status(proto::kDevMemoryRange);
        Reply r = WithUid(*tag);
        r.data.insert(r.data.end(), tag->memory.begin() + address, tag->memory.begin() + address + length);
        return r;
    }

    Reply Write(std::span<const uint8_t> req) {
        if (req.size() < payload::kIsoWriteHead) return Status(proto::kDevBadRequest);
        const uint32_t address = payload::GetU32(req.data());
        const size_t count = req[4];
        if (req.size() != payload::kIsoWriteHead + count) return Status(proto::kDevBadRequest);
        IsoTag *tag = SingledOut();
        if (!tag) return Status(proto::kDevNoTag);
        if (!InMemory(address, count)) return Status(proto::kDevMemoryRange);
        // One locked byte refuses the whole write: nothing is changed.
        if (tag->AnyLocked(address, count)) return Status(proto::kDevAccessDenied);
        std::copy(req.begin() + payload::kIsoWriteHead, req.end(), tag->memory.begin() + address);
        return WithUid(*tag);
    }

    Reply Lock(std::span<const uint8_t> req) {
        if (req.size() != payload::kIsoLockHead) return Status(proto::kDevBadRequest);
        const uint32_t address = payload::GetU32(req.data());
        if (payload::GetU32(req.data() + 4) != READER_ISO_LOCK_BYTE) return Status(proto::kDevBadRequest);
        IsoTag *tag = SingledOut();
        if (!tag) return Status(proto::kDevNoTag);
        if (address >= IsoTag::kMemoryBytes) return Status(proto::kDevMemoryRange);
        // Locking a byte that is locked already leaves it so; that is what was asked.
        tag->locked.set(address);
        return WithUid(*tag);
    }

    ReaderModel &model_;
};

}  // namespace

std::unique_ptr<Module> MakeIsoMemoryModule(ReaderModel &model) { return std::make_unique<IsoMemoryModule>(model); }

}  // namespace sim
