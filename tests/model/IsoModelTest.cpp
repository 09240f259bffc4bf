// The ISO 18000-6B byte memory of the simulated reader: which tag answers, the range, the locks
// and the UID bytes, and the scenario fields that fill the memory.
#include "ModelHarness.h"
#include "PayloadsIso.h"
#include "TagField.h"
#include "TagFieldModule.h"

namespace {

using Bytes = std::vector<uint8_t>;

const Bytes kFirstUid = {0xE0, 0x04, 0x01, 0x00, 0x00, 0x00, 0xA0, 0x01};

// Requests built the way the library builds them.
struct Iso : modeltest::Harness {
    using Harness::Harness;

    // Fills the read head the library uses and sends it unframed through Call.
    sim::Reply Read(uint32_t address, uint16_t length) {
        Bytes req(payload::kIsoReadHead);
        payload::PutIsoRead(req.data(), address, length);
        return Call(proto::kCmdIsoRead, req);
    }
    // Sends the address as four bytes, then a count byte taken from the data size, then the data
    // itself.
    sim::Reply Write(uint32_t address, const Bytes &data) {
        Bytes req(payload::kIsoWriteHead);
        payload::PutU32(req.data(), address);
        req[4] = static_cast<uint8_t>(data.size());
        req.insert(req.end(), data.begin(), data.end());
        return Call(proto::kCmdIsoWrite, req);
    }
    // Sends the address and the lock kind, four bytes each. The kind defaults to the byte-lock
    // value, so most tests lock a single byte.
    sim::Reply Lock(uint32_t address, uint32_t kind = READER_ISO_LOCK_BYTE) {
        Bytes req(payload::kIsoLockHead);
        payload::PutU32(req.data(), address);
        payload::PutU32(req.data() + 4, kind);
        return Call(proto::kCmdIsoLock, req);
    }
    // The bytes a read returns after the UID.
    Bytes Data(uint32_t address, uint16_t length) {
        const sim::Reply r = Read(address, length);
        EXPECT_EQ(r.status, proto::kDevOk) << address << "+" << length;
        // A failed read carries no UID, so an empty result is returned instead of slicing past the
        // end.
        if (r.data.size() < payload::kIsoUid) return {};
        return Bytes(r.data.begin() + payload::kIsoUid, r.data.end());
    }
    // A live reference into the model's tag field, so tests can inspect memory bytes and lock
    // flags that no command exposes.
    std::vector<sim::IsoTag> &Tags() { return model.Get<sim::TagFieldModule>().Field().iso; }
};

// Write, read and lock replies each begin with the UID of the first ISO tag. A read from 6 for 6
// bytes returns that UID, then its last two UID bytes, the three written bytes and one untouched
// zero.
TEST(IsoModel, OperationsActOnTheFirstTagAndReturnItsUid) {
    Iso h;
    const sim::Reply write = h.Write(8, {0x11, 0x22, 0x33});
    ASSERT_EQ(write.status, proto::kDevOk);
    EXPECT_EQ(write.data, kFirstUid);

    const sim::Reply read = h.Read(6, 6);
    ASSERT_EQ(read.status, proto::kDevOk);
    EXPECT_EQ(read.data, (Bytes{0xE0, 0x04, 0x01, 0x00, 0x00, 0x00, 0xA0, 0x01,   // UID
                                0xA0, 0x01, 0x11, 0x22, 0x33, 0x00}));            // bytes 6 to 11

    const sim::Reply lock = h.Lock(30);
    ASSERT_EQ(lock.status, proto::kDevOk);
    EXPECT_EQ(lock.data, kFirstUid);

    // Bytes 0 to 7 are the UID that identification reports; the other tags are untouched.
    EXPECT_EQ(h.Data(0, 8), kFirstUid);
    EXPECT_EQ(modeltest::Id(h.Identify(proto::kCmdIdentifySingle, {TAG_ISO18000_6B})[0]), kFirstUid);
    // The second tag's byte 8 and its lock flag at 30 are unchanged.
    EXPECT_EQ(h.Tags()[1].memory[8], 0);
    EXPECT_FALSE(h.Tags()[1].locked[30]);
}

// Memory is 256 bytes, and a range passes when address plus length is at most 256. So a zero
// length at 256 passes and 256+1 fails. 0xFFFFFFFF+1 must fail rather than wrap, and a length over
// 256 is malformed whatever the address.
TEST(IsoModel, ARangePastTheMemoryFails) {
    Iso h;
    struct Case {
        uint32_t address;
        uint16_t length;
        uint8_t status;
    } cases[] = {
        {0, 256, proto::kDevOk},               // the whole memory
        {255, 1, proto::kDevOk},               // the last byte
        {256, 0, proto::kDevOk},               // nothing, at the end
        {8, 0, proto::kDevOk},
        {256, 1, proto::kDevMemoryRange},
        {200, 57, proto::kDevMemoryRange},     // one byte past the end
        {0xFFFFFFFF, 1, proto::kDevMemoryRange},
        {0, 257, proto::kDevBadRequest},       // more than a read may ask for
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.address << "+" << c.length);
        const sim::Reply r = h.Read(c.address, c.length);
        EXPECT_EQ(r.status, c.status);
        // A success returns the 8 UID bytes plus the requested bytes, and a failure returns no
        // data.
        EXPECT_EQ(r.data.size(), c.status == proto::kDevOk ? 8u + c.length : 0u);
    }

    // Writes: the user area to its last byte, and one byte further.
    ASSERT_EQ(h.Write(8, Bytes(248, 0x5A)).status, proto::kDevOk);
    EXPECT_EQ(h.Data(255, 1), Bytes{0x5A});
    EXPECT_EQ(h.Write(9, Bytes(248, 0x77)).status, proto::kDevMemoryRange);
    EXPECT_EQ(h.Write(256, {1}).status, proto::kDevMemoryRange);
    EXPECT_EQ(h.Data(9, 247), Bytes(247, 0x5A)) << "a refused write changes nothing";
    EXPECT_EQ(h.Write(256, {}).status, proto::kDevOk);
    EXPECT_EQ(h.Lock(256).status, proto::kDevMemoryRange);
}

// Bytes 0 to 7 start locked. The three-byte write at 6 is therefore refused even though byte 8 is
// free, and byte 8 stays zero.
TEST(IsoModel, ALockedByteRefusesEveryWriteThatTouchesIt) {
    Iso h;
    // The UID is locked at the factory.
    for (uint32_t address : {0u, 7u}) EXPECT_EQ(h.Write(address, {0xFF}).status, proto::kDevAccessDenied) << address;
    EXPECT_EQ(h.Write(6, {1, 2, 3}).status, proto::kDevAccessDenied);
    EXPECT_EQ(h.Data(0, 9), (Bytes{0xE0, 0x04, 0x01, 0x00, 0x00, 0x00, 0xA0, 0x01, 0x00}));

    // Bytes 18 to 21 become 1 to 4, so the byte locked next, 20, holds 3. Its neighbours 19 and 21
    // stay writable.
    ASSERT_EQ(h.Write(18, {1, 2, 3, 4}).status, proto::kDevOk);
    ASSERT_EQ(h.Lock(20).status, proto::kDevOk);
    EXPECT_EQ(h.Write(20, {9}).status, proto::kDevAccessDenied);
    EXPECT_EQ(h.Write(16, {9, 9, 9, 9, 9}).status, proto::kDevAccessDenied) << "a range over the locked byte";
    EXPECT_EQ(h.Data(16, 6), (Bytes{0, 0, 1, 2, 3, 4})) << "nothing of a refused write is written";
    EXPECT_EQ(h.Write(19, {7}).status, proto::kDevOk);
    EXPECT_EQ(h.Write(21, {7}).status, proto::kDevOk);
    EXPECT_EQ(h.Data(19, 3), (Bytes{7, 3, 7}));

    // Locked for good: locking again is fine, a reset keeps it, and the read still works.
    EXPECT_EQ(h.Lock(20).status, proto::kDevOk);
    h.model.Reboot();
    EXPECT_EQ(h.Write(20, {9}).status, proto::kDevAccessDenied);
    EXPECT_EQ(h.Data(20, 1), Bytes{3});
}

TEST(IsoModel, MalformedRequestsAndAnEmptyFieldFail) {
    Iso h;
    struct Case {
        uint8_t command;
        Bytes request;
    } bad[] = {
        {proto::kCmdIsoRead, {0, 0, 0, 8, 0}},               // one byte short
        {proto::kCmdIsoWrite, {0, 0, 0, 8}},                  // no count
        {proto::kCmdIsoWrite, {0, 0, 0, 8, 2, 0xAA}},         // count 2, one byte
        {proto::kCmdIsoLock, {0, 0, 0, 30}},                  // no kind
    };
    for (const Case &c : bad) EXPECT_EQ(h.Call(c.command, c.request).status, proto::kDevBadRequest);
    EXPECT_EQ(h.Lock(30, 10).status, proto::kDevBadRequest) << "11 is the one lock kind";
    // A refused lock kind leaves byte 30 unlocked.
    EXPECT_FALSE(h.Tags()[0].locked[30]);

    // With no tag in the field, each well-formed ISO request reports no tag.
    Iso empty(modeltest::WithTags(0));
    EXPECT_EQ(empty.Read(8, 1).status, proto::kDevNoTag);
    EXPECT_EQ(empty.Write(8, {1}).status, proto::kDevNoTag);
    EXPECT_EQ(empty.Lock(8).status, proto::kDevNoTag);
}

// Scenario memory fills from byte 8, after the 8 UID bytes, and the rest stays zero. Each tag's
// locked set is bytes 0 to 7 plus the listed indexes, so a tag with no locked list has only its
// UID locked.
TEST(IsoScenario, MemoryFromByte8AndLockedBytes) {
    const auto f = sim::TagField::FromScenarioText(R"({"tags": [
        {"kind": "iso6b", "uid": "E004010000B00001", "memory": "48 65 6C", "locked": [9, 255]},
        {"kind": "iso6b", "uid": "E004010000B00002"}
    ]})");
    ASSERT_EQ(f.iso.size(), 2u);
    // Bytes 7 to 11 are the UID's last byte, the three scenario bytes, then zero fill.
    EXPECT_EQ(Bytes(f.iso[0].memory.begin() + 7, f.iso[0].memory.begin() + 12), (Bytes{0x01, 0x48, 0x65, 0x6C, 0}));
    for (size_t i = 0; i < sim::IsoTag::kMemoryBytes; ++i) {
        EXPECT_EQ(f.iso[0].locked[i], i < 8 || i == 9 || i == 255) << i;
        EXPECT_EQ(f.iso[1].locked[i], i < 8) << i;
    }

    // A locked value that is not an array, is outside 0 to 255, is negative or is a string gives
    // the same message. A memory of 249 bytes is one more than the 248-byte user area.
    struct Case {
        std::string tag;
        const char *message;
    } cases[] = {
        {R"("memory": "0G")", "memory: "},
        {R"("memory": ")" + std::string(2 * 249, '0') + "\"", "memory holds more than 248 bytes"},
        {R"("locked": 9)", "locked must be an array"},
        {R"("locked": [256])", "locked must be an array"},
        {R"("locked": [-1])", "locked must be an array"},
        {R"("locked": ["9"])", "locked must be an array"},
    };
    for (const Case &c : cases) {
        // Each JSON holds one tag, so every message must name tag 1.
        const std::string json =
            std::string(R"({"tags": [{"kind": "iso6b", "uid": "E004010000B00001", )") + c.tag + "}]}";
        try {
            sim::TagField::FromScenarioText(json);
            ADD_FAILURE() << "accepted: " << c.tag;
        } catch (const std::runtime_error &e) {
            // The message is searched anywhere, not only at its start.
            EXPECT_NE(std::string(e.what()).find(std::string("tag 1: ") + c.message), std::string::npos) << e.what();
        }
    }
}

}  // namespace
