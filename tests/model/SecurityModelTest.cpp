// The simulated Gen2 tags' security: passwords in the reserved bank, the secured state, the lock
// states and what they let through, kill and EAS, and the scenario fields that preset them.
#include <cctype>
#include <functional>

#include "ModelHarness.h"
#include "PayloadsSecurity.h"
#include "TagField.h"
#include "TagFieldModule.h"

using modeltest::Harness;
using modeltest::Id;
using modeltest::WithTags;
using Tag = sim::Gen2Tag;
using Bytes = std::vector<uint8_t>;

namespace {

// These are two distinct nonzero passwords, so a case can tell which one a command checked. In
// several cases below, 0 stands for no password.
constexpr uint32_t kAccess = 0x12345678, kKill = 0x0BADCAFE;

// Returns the big-endian bytes of a 32-bit value, the order passwords take in requests and in the
// reserved bank. For example, Be(0x12345678) gives {0x12, 0x34, 0x56, 0x78}.
Bytes Be(uint32_t v) { return {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)}; }
// Takes a by value so it can append to it and return it without touching the caller's vector.
Bytes Cat(Bytes a, const Bytes &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
// A lock request: the password, then [mask, action] for Kill, Access, EPC, TID, User.
Bytes LockRequest(uint32_t password, const Bytes &pairs) { return Cat(Be(password), pairs); }
// Lock pairs that set one area (mask 3) to `action` and leave the others alone.
Bytes OneArea(Tag::LockArea area, uint8_t action) {
    // There are ten bytes: one [mask, action] pair for each of the five areas, indexed by the
    // LockArea value. With the order Kill, Access, EPC, TID, User, the EPC pair is bytes 4 and 5,
    // as the mask test below relies on.
    Bytes pairs(10, 0);
    pairs[2 * area] = 3;
    pairs[2 * area + 1] = action;
    return pairs;
}

// Every case starts from a fresh field of three Gen2 tags. The checks treat the first Gen2 tag as
// the one commands reach. First() returns it by reference from the TagFieldModule, so a test can
// preset or inspect its state without a command.
struct SecurityHarness : Harness {
    SecurityHarness() : Harness(WithTags(3)) {}
    Tag &First() { return model.Get<sim::TagFieldModule>().Field().gen2[0]; }
    // Rewrites the reserved bank from scratch. The kill password goes in bytes 0 to 3 and the
    // access password in bytes 4 to 7, both big-endian, and the rest is zero. Reserved words 0–1
    // therefore read back as kill and words 2–3 as access.
    void Passwords(uint32_t access, uint32_t kill) {
        First().reserved = {};
        std::copy_n(Be(kill).begin(), 4, First().reserved.begin());
        std::copy_n(Be(access).begin(), 4, First().reserved.begin() + 4);
    }
};

// One request to a tag in a given state, and the device status it gets.
struct Case {
    // Label shown by PrintTo and turned into the test name by the generator below.
    const char *what;
    // May be null, which leaves the fresh three-tag field as it is.
    std::function<void(SecurityHarness &)> setup;
    // Sends one request and returns the reply whose status is checked.
    std::function<sim::Reply(SecurityHarness &)> request;
    // The device status the request must get.
    uint8_t status;
};

void PrintTo(const Case &c, std::ostream *os) { *os << c.what; }

class SecurityModelCase : public testing::TestWithParam<Case> {};

// Beyond the status, a refused command must return no data and have no side effect. Lock bits and
// reserved bytes are snapshotted and compared afterwards, and the tag must not have been killed.
TEST_P(SecurityModelCase, AnswersAsAGen2TagWould) {
    const Case &c = GetParam();
    SecurityHarness h;
    if (c.setup) c.setup(h);
    // The snapshot is taken after setup, so only the request's own effects are compared.
    const uint16_t locksBefore = h.First().lockBits;
    const auto reservedBefore = h.First().reserved;
    const sim::Reply r = c.request(h);
    EXPECT_EQ(r.status, c.status);
    if (r.status != proto::kDevOk) {
        EXPECT_TRUE(r.data.empty());
        EXPECT_EQ(h.First().lockBits, locksBefore) << "a refused command changes no lock";
        EXPECT_EQ(h.First().reserved, reservedBefore) << "a refused command changes no password";
        EXPECT_FALSE(h.First().killed);
    }
}

// Kill defaults to 0, so a case can set only the access password.
auto WithPasswords(uint32_t access, uint32_t kill = 0) {
    return [=](SecurityHarness &h) { h.Passwords(access, kill); };
}
// Also sets kKill, so the kill cases under a lock have a real kill password to check against.
auto WithLock(uint32_t access, Tag::LockArea area, Tag::LockState state) {
    return [=](SecurityHarness &h) {
        h.Passwords(access, kKill);
        h.First().SetLock(area, state);
    };
}
// The lambda captures the request by value, so it owns its bytes when the test runs later.
auto Send(uint8_t command, Bytes request) {
    return [=](SecurityHarness &h) { return h.Call(command, request); };
}

// Each Case becomes one test, named from its label by the generator below, so labels must stay
// distinct after that conversion. Some cases rely on layout: reserved words 0–1 belong to the kill
// area and 2–3 to access, so reading 2–3 beside a locked kill password succeeds. In the "permanent
// lock elsewhere" case, the request sets EPC (mask 3, action 2) and User (mask 3, action 0) while
// User is permanently locked. The whole request is refused, and the harness confirms that EPC did
// not change either.
INSTANTIATE_TEST_SUITE_P(
    Table, SecurityModelCase,
    testing::Values(
        // Passwords: the tag's access password, or none while it is 0.
        Case{"set access with the right password", WithPasswords(kAccess),
             Send(proto::kCmdGen2SetAccessPassword, Cat(Be(kAccess), Be(1))), proto::kDevOk},
        Case{"set access on a tag without one", WithPasswords(0),
             Send(proto::kCmdGen2SetAccessPassword, Cat(Be(0), Be(1))), proto::kDevOk},
        Case{"set access with a wrong password", WithPasswords(kAccess),
             Send(proto::kCmdGen2SetAccessPassword, Cat(Be(kAccess + 1), Be(1))), proto::kDevAccessDenied},
        Case{"set access with none, the tag having one", WithPasswords(kAccess),
             Send(proto::kCmdGen2SetAccessPassword, Cat(Be(0), Be(1))), proto::kDevAccessDenied},
        Case{"set kill with a wrong password", WithPasswords(kAccess),
             Send(proto::kCmdGen2SetKillPassword, Cat(Be(1), Be(2))), proto::kDevAccessDenied},
        Case{"get kill with none, the tag having an access password", WithPasswords(kAccess),
             Send(proto::kCmdGen2GetKillPassword, Be(0)), proto::kDevAccessDenied},
        Case{"password request of the wrong size", nullptr,
             Send(proto::kCmdGen2GetAccessPassword, {0, 0, 0}), proto::kDevBadRequest},
        // Password areas under lock.
        Case{"get a password-locked kill password with the password",
             WithLock(kAccess, Tag::kAreaKill, Tag::kPasswordWritable),
             Send(proto::kCmdGen2GetKillPassword, Be(kAccess)), proto::kDevOk},
        Case{"get a fully locked access password, even with it",
             WithLock(kAccess, Tag::kAreaAccess, Tag::kPermanentlyLocked),
             Send(proto::kCmdGen2GetAccessPassword, Be(kAccess)), proto::kDevAccessDenied},
        Case{"set a fully locked kill password", WithLock(kAccess, Tag::kAreaKill, Tag::kPermanentlyLocked),
             Send(proto::kCmdGen2SetKillPassword, Cat(Be(kAccess), Be(5))), proto::kDevAccessDenied},
        Case{"read a password-locked kill password without the password",
             WithLock(kAccess, Tag::kAreaKill, Tag::kPasswordWritable),
             [](SecurityHarness &h) { return h.Read(sim::kBankReserved, 0, 2); }, proto::kDevAccessDenied},
        Case{"read the access words beside a locked kill password",
             WithLock(kAccess, Tag::kAreaKill, Tag::kPermanentlyLocked),
             [](SecurityHarness &h) { return h.Read(sim::kBankReserved, 2, 2); }, proto::kDevOk},
        Case{"read all four reserved words over a locked access password",
             WithLock(kAccess, Tag::kAreaAccess, Tag::kPasswordWritable),
             [](SecurityHarness &h) { return h.Read(sim::kBankReserved, 0, 4); }, proto::kDevAccessDenied},
        // Memory areas under lock.
        Case{"write a password-locked EPC without the password", WithLock(kAccess, Tag::kAreaEpc, Tag::kPasswordWritable),
             [](SecurityHarness &h) { return h.Write(sim::kBankEpc, 2, {1, 2}); }, proto::kDevAccessDenied},
        Case{"write a password-locked EPC with it", WithLock(kAccess, Tag::kAreaEpc, Tag::kPasswordWritable),
             [](SecurityHarness &h) { return h.Write(sim::kBankEpc, 2, {1, 2}, kAccess); }, proto::kDevOk},
        Case{"read a password-locked EPC without the password", WithLock(kAccess, Tag::kAreaEpc, Tag::kPasswordWritable),
             [](SecurityHarness &h) { return h.Read(sim::kBankEpc, 2, 6); }, proto::kDevOk},
        Case{"write a fully locked USER with the password", WithLock(kAccess, Tag::kAreaUser, Tag::kPermanentlyLocked),
             [](SecurityHarness &h) { return h.Write(sim::kBankUser, 0, {1, 2}, kAccess); }, proto::kDevAccessDenied},
        Case{"init the EPC length of a password-locked EPC", WithLock(kAccess, Tag::kAreaEpc, Tag::kPasswordWritable),
             Send(proto::kCmdGen2InitEpcLength, {8}), proto::kDevAccessDenied},
        // The lock itself.
        Case{"lock with a wrong password", WithPasswords(kAccess),
             Send(proto::kCmdGen2Lock, LockRequest(1, OneArea(Tag::kAreaEpc, 2))), proto::kDevAccessDenied},
        Case{"lock with none, the tag having a password", WithPasswords(kAccess),
             Send(proto::kCmdGen2Lock, LockRequest(0, OneArea(Tag::kAreaEpc, 2))), proto::kDevAccessDenied},
        Case{"unlock a permanently locked area", WithLock(kAccess, Tag::kAreaUser, Tag::kPermanentlyLocked),
             Send(proto::kCmdGen2Lock, LockRequest(kAccess, OneArea(Tag::kAreaUser, 0))), proto::kDevAccessDenied},
        Case{"lock a permanently writable area", WithLock(kAccess, Tag::kAreaUser, Tag::kPermanentlyWritable),
             Send(proto::kCmdGen2Lock, LockRequest(kAccess, OneArea(Tag::kAreaUser, 2))), proto::kDevAccessDenied},
        Case{"unlock the factory-locked TID", nullptr,
             Send(proto::kCmdGen2Lock, LockRequest(0, OneArea(Tag::kAreaTid, 0))), proto::kDevAccessDenied},
        Case{"restate a permanent state", WithLock(kAccess, Tag::kAreaUser, Tag::kPermanentlyLocked),
             Send(proto::kCmdGen2Lock, LockRequest(kAccess, OneArea(Tag::kAreaUser, 3))), proto::kDevOk},
        Case{"a permanent lock elsewhere stops the whole lock",
             WithLock(kAccess, Tag::kAreaUser, Tag::kPermanentlyLocked),
             Send(proto::kCmdGen2Lock, LockRequest(kAccess, {0, 0, 0, 0, 3, 2, 0, 0, 3, 0})), proto::kDevAccessDenied},
        Case{"ten zero bytes change nothing", nullptr, Send(proto::kCmdGen2Lock, LockRequest(0, Bytes(10, 0))),
             proto::kDevOk},
        Case{"an action beyond 3", nullptr, Send(proto::kCmdGen2Lock, LockRequest(0, {0, 0, 0, 0, 3, 4, 0, 0, 0, 0})),
             proto::kDevBadRequest},
        Case{"a mask beyond 3", nullptr, Send(proto::kCmdGen2Lock, LockRequest(0, {0, 0, 0, 0, 7, 3, 0, 0, 0, 0})),
             proto::kDevBadRequest},
        Case{"a short lock payload", nullptr, Send(proto::kCmdGen2Lock, LockRequest(0, Bytes(9, 0))),
             proto::kDevBadRequest},
        // Kill.
        Case{"kill with 0, the kill password being 0", WithPasswords(kAccess, 0), Send(proto::kCmdGen2Kill, Be(0)),
             proto::kDevAccessDenied},
        Case{"kill with 0, the kill password being set", WithPasswords(kAccess, kKill),
             Send(proto::kCmdGen2Kill, Be(0)), proto::kDevAccessDenied},
        Case{"kill with a wrong password", WithPasswords(kAccess, kKill), Send(proto::kCmdGen2Kill, Be(kKill ^ 1)),
             proto::kDevAccessDenied},
        Case{"kill with the access password", WithPasswords(kAccess, kKill), Send(proto::kCmdGen2Kill, Be(kAccess)),
             proto::kDevAccessDenied},
        Case{"kill with the kill password, no access password asked",
             WithLock(kAccess, Tag::kAreaKill, Tag::kPermanentlyLocked), Send(proto::kCmdGen2Kill, Be(kKill)),
             proto::kDevOk},
        // EAS.
        Case{"EAS with a wrong password", WithPasswords(kAccess),
             Send(proto::kCmdGen2ChangeEas, Cat(Be(kAccess + 1), {1})), proto::kDevAccessDenied},
        Case{"EAS flag 2", nullptr, Send(proto::kCmdGen2ChangeEas, Cat(Be(0), {2})), proto::kDevBadRequest},
        Case{"EAS alarm with no flag set", nullptr, Send(proto::kCmdGen2EasAlarm, {}), proto::kDevNoTag}),
    [](const testing::TestParamInfo<Case> &param) {
        // Builds an upper-camel name from the label. Letters and digits are kept, everything else
        // is dropped, and the first character kept after a drop is capitalised. For example, "set
        // access with the right password" becomes "SetAccessWithTheRightPassword".
        std::string name;
        bool up = true;
        for (const char *p = param.param.what; *p; ++p) {
            // The cast to unsigned char is needed because isalnum and toupper are undefined for
            // negative values other than EOF.
            if (std::isalnum(static_cast<unsigned char>(*p))) {
                name += up ? char(std::toupper(static_cast<unsigned char>(*p))) : *p;
                up = false;
            } else {
                up = true;
            }
        }
        return name;
    });

// Passwords set through commands land in the reserved bank, kill first and then access. Writing
// those reserved words directly replaces the password the tag checks.
TEST(SecurityModel, PasswordsLiveInTheReservedBank) {
    SecurityHarness h;
    // The tag has no passwords yet, so a request that opens with Be(0) is accepted for both
    // setters.
    ASSERT_EQ(h.Call(proto::kCmdGen2SetKillPassword, Cat(Be(0), Be(kKill))).status, proto::kDevOk);
    ASSERT_EQ(h.Call(proto::kCmdGen2SetAccessPassword, Cat(Be(0), Be(kAccess))).status, proto::kDevOk);
    EXPECT_EQ(h.Read(sim::kBankReserved, 0, 4, kAccess).data, Cat(Be(kKill), Be(kAccess)));
    EXPECT_EQ(h.Call(proto::kCmdGen2GetAccessPassword, Be(kAccess)).data, Be(kAccess));
    EXPECT_EQ(h.Call(proto::kCmdGen2GetKillPassword, Be(kAccess)).data, Be(kKill));
    // A password written as reserved words is the one the tag asks for next.
    ASSERT_EQ(h.Write(sim::kBankReserved, 2, Be(7), kAccess).status, proto::kDevOk);
    EXPECT_EQ(h.Call(proto::kCmdGen2GetAccessPassword, Be(kAccess)).status, proto::kDevAccessDenied);
    EXPECT_EQ(h.Call(proto::kCmdGen2GetAccessPassword, Be(7)).data, Be(7));
    // Only the singled-out tag changed.
    EXPECT_EQ(h.model.Get<sim::TagFieldModule>().Field().gen2[1].AccessPassword(), 0u);
}

// What each action code makes of an area: writes without and with the password, and whether a
// later lock can change it again.
TEST(SecurityModel, ActionsMapOntoGen2LockStates) {
    // openWrite is true when a write without the password succeeds, securedWrite when a write with
    // it succeeds, and changeable when a later lock to a different action is accepted.
    struct Row {
        uint8_t action;
        Tag::LockState state;
        bool openWrite, securedWrite, changeable;
    } rows[] = {
        {0, Tag::kWritable, true, true, true},
        {1, Tag::kPermanentlyWritable, true, true, false},
        {2, Tag::kPasswordWritable, false, true, true},
        {3, Tag::kPermanentlyLocked, false, false, false},
    };
    // Each row gets a fresh harness, so a permanent state left by one row cannot affect the next.
    for (const Row &row : rows) {
        SCOPED_TRACE(int(row.action));
        SecurityHarness h;
        h.Passwords(kAccess, 0);
        ASSERT_EQ(h.Call(proto::kCmdGen2Lock, LockRequest(kAccess, OneArea(Tag::kAreaUser, row.action))).status,
                  proto::kDevOk);
        EXPECT_EQ(h.First().Lock(Tag::kAreaUser), row.state);
        EXPECT_EQ(h.First().Lock(Tag::kAreaEpc), Tag::kWritable) << "other areas untouched";
        // TID starts out permanently locked in a fresh tag, and locking User leaves it so.
        EXPECT_EQ(h.First().Lock(Tag::kAreaTid), Tag::kPermanentlyLocked);
        EXPECT_EQ(h.Write(sim::kBankUser, 0, {1, 2}).status == proto::kDevOk, row.openWrite);
        EXPECT_EQ(h.Write(sim::kBankUser, 0, {1, 2}, kAccess).status == proto::kDevOk, row.securedWrite);
        // Action 0 is retried as 2 and every other action as 0, so the second lock always asks for
        // a different state.
        const uint8_t other = row.action == 0 ? 2 : 0;
        EXPECT_EQ(h.Call(proto::kCmdGen2Lock, LockRequest(kAccess, OneArea(Tag::kAreaUser, other))).status ==
                      proto::kDevOk,
                  row.changeable);
    }
}

TEST(SecurityModel, MaskPicksTheBitsOfTheActionThatApply) {
    SecurityHarness h;
    // Mask 2 sets only the password bit, mask 1 only the permanent bit: together fully locked.
    ASSERT_EQ(h.Call(proto::kCmdGen2Lock, LockRequest(0, {0, 0, 0, 0, 2, 3, 0, 0, 0, 0})).status, proto::kDevOk);
    EXPECT_EQ(h.First().Lock(Tag::kAreaEpc), Tag::kPasswordWritable);
    ASSERT_EQ(h.Call(proto::kCmdGen2Lock, LockRequest(0, {0, 0, 0, 0, 1, 1, 0, 0, 0, 0})).status, proto::kDevOk);
    EXPECT_EQ(h.First().Lock(Tag::kAreaEpc), Tag::kPermanentlyLocked);
    // Mask 0 leaves the area whatever the action says.
    ASSERT_EQ(h.Call(proto::kCmdGen2Lock, LockRequest(0, {0, 3, 0, 3, 0, 0, 0, 0, 0, 3})).status, proto::kDevOk);
    // Kill, Access and User each carried action 3 with mask 0, and all stay writable.
    EXPECT_EQ(h.First().Lock(Tag::kAreaKill), Tag::kWritable);
    EXPECT_EQ(h.First().Lock(Tag::kAreaUser), Tag::kWritable);
}

// The kill survives model.Reboot(). Afterwards an inventory sees two of the three tags, and none
// of them has the killed tag's ID.
TEST(SecurityModel, KilledTagLeavesTheFieldForTheRestOfTheRun) {
    SecurityHarness h;
    const auto before = h.Identify(proto::kCmdIdentifyMultiple, {TAG_GEN2_EPC});
    ASSERT_EQ(before.size(), 3u);
    // A kill password of 0 never kills, so one is set first, using the current access password of
    // 0.
    ASSERT_EQ(h.Call(proto::kCmdGen2SetKillPassword, Cat(Be(0), Be(kKill))).status, proto::kDevOk);
    ASSERT_EQ(h.Call(proto::kCmdGen2Kill, Be(kKill)).status, proto::kDevOk);
    h.model.Reboot();
    const auto after = h.Identify(proto::kCmdIdentifyMultiple, {TAG_GEN2_EPC});
    ASSERT_EQ(after.size(), 2u);
    for (const auto &r : after) EXPECT_NE(Id(r), Id(before[0]));
    // Even with one tag gone, a single identify by TID returns exactly one reply.
    EXPECT_TRUE(h.Identify(proto::kCmdIdentifySingle, {TAG_GEN2_TID}).size() == 1);
    EXPECT_NE(Id(h.Identify(proto::kCmdIdentifySingle, {TAG_GEN2_EPC})[0]), Id(before[0]));
    // The next tag is the one singled out now; its kill password is 0, which never kills.
    EXPECT_EQ(h.Read(sim::kBankEpc, 2, 6).data, Id(before[1]));
    EXPECT_EQ(h.Call(proto::kCmdGen2Kill, Be(kKill)).status, proto::kDevAccessDenied);
}

// The alarm answers kDevOk while any tag still in the field has eas set, and kDevNoTag otherwise.
// It takes an empty payload.
TEST(SecurityModel, EasAlarmFollowsTheFlagsOfTheTagsInTheField) {
    SecurityHarness h;
    auto alarm = [&] { return h.Call(proto::kCmdGen2EasAlarm, {}).status; };
    ASSERT_EQ(h.Call(proto::kCmdGen2ChangeEas, Cat(Be(0), {1})).status, proto::kDevOk);
    EXPECT_TRUE(h.First().eas);
    EXPECT_EQ(alarm(), proto::kDevOk);
    // Any payload byte makes the alarm request malformed.
    EXPECT_EQ(h.Call(proto::kCmdGen2EasAlarm, {0}).status, proto::kDevBadRequest);
    ASSERT_EQ(h.Call(proto::kCmdGen2ChangeEas, Cat(Be(0), {0})).status, proto::kDevOk);
    EXPECT_EQ(alarm(), proto::kDevNoTag);
    // A flagged tag anywhere in the field rings; once killed it is gone and rings no more.
    auto &second = h.model.Get<sim::TagFieldModule>().Field().gen2[1];
    second.eas = true;
    EXPECT_EQ(alarm(), proto::kDevOk);
    second.killed = true;
    EXPECT_EQ(alarm(), proto::kDevNoTag);
}

// Every payload has a well-formed size; for example, a 14-byte lock is 4 password bytes plus 10
// pair bytes. That way the no-tag answer cannot be hidden by a bad-request one.
TEST(SecurityModel, EmptyFieldAnswersNoTag) {
    Harness h(WithTags(0));
    for (auto [command, request] : std::vector<std::pair<uint8_t, Bytes>>{
             {proto::kCmdGen2SetAccessPassword, Bytes(8, 0)},
             {proto::kCmdGen2GetKillPassword, Bytes(4, 0)},
             {proto::kCmdGen2Kill, Be(1)},
             {proto::kCmdGen2ChangeEas, Bytes(5, 0)},
             {proto::kCmdGen2Lock, Bytes(14, 0)},
             {proto::kCmdGen2EasAlarm, {}},
         }) {
        // CommandName gives a readable label for a command that fails the check.
        SCOPED_TRACE(proto::CommandName(command));
        EXPECT_EQ(h.Call(command, request).status, proto::kDevNoTag);
    }
}

// The four lock values read as "writable", "permanently writable", "writable with password" and
// "permanently locked", given per area under the keys kill, access, epc, tid and user.
TEST(SecurityScenario, TagsGetPasswordsLocksAndEas) {
    const auto f = sim::TagField::FromScenarioText(R"({"tags": [
        {"kind": "gen2", "epc": "E2000000000000000000ABCD", "accessPassword": "12345678", "killPassword": "0BADCAFE",
         "locks": {"kill": "permanently locked", "access": "writable with password", "epc": "permanently writable",
                   "tid": "writable", "user": "writable with password"},
         "eas": true},
        {"kind": "gen2", "epc": "E2000000000000000000ABCE"}
    ]})");
    ASSERT_EQ(f.gen2.size(), 2u);
    const Tag &t = f.gen2[0];
    EXPECT_EQ(t.AccessPassword(), kAccess);
    EXPECT_EQ(t.KillPassword(), kKill);
    EXPECT_EQ(t.Lock(Tag::kAreaKill), Tag::kPermanentlyLocked);
    EXPECT_EQ(t.Lock(Tag::kAreaAccess), Tag::kPasswordWritable);
    EXPECT_EQ(t.Lock(Tag::kAreaEpc), Tag::kPermanentlyWritable);
    EXPECT_EQ(t.Lock(Tag::kAreaTid), Tag::kWritable);
    EXPECT_EQ(t.Lock(Tag::kAreaUser), Tag::kPasswordWritable);
    EXPECT_TRUE(t.eas);
    // Left out: the factory's locks (TID only) and no EAS flag.
    EXPECT_EQ(f.gen2[1].lockBits, Tag{}.lockBits);
    EXPECT_EQ(f.gen2[1].Lock(Tag::kAreaTid), Tag::kPermanentlyLocked);
    EXPECT_FALSE(f.gen2[1].eas);
}

// Each row's fragment is spliced into an otherwise valid Gen2 tag, so the error can only come from
// the security fields.
TEST(SecurityScenario, BadSecurityFieldsAreRefusedWithTheTagNamed) {
    struct Row {
        const char *tag;
        const char *message;
    } rows[] = {
        {R"("locks": ["epc"])", "tag 1: locks must be an object"},
        {R"("locks": {"reserved": "writable"})", "tag 1: locks: unknown area \"reserved\""},
        {R"("locks": {"epc": "locked"})", "tag 1: locks.epc must be"},
        {R"("locks": {"epc": 3})", "tag 1: locks.epc must be"},
        {R"("eas": 1)", "tag 1: eas must be true or false"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.tag);
        // For the eas row the text becomes {"tags": [{"kind": "gen2", "epc":
        // "E2000000000000000000ABCD", "eas": 1}]}.
        const std::string text =
            std::string(R"({"tags": [{"kind": "gen2", "epc": "E2000000000000000000ABCD", )") + row.tag + "}]}";
        try {
            sim::TagField::FromScenarioText(text);
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error &e) {
            EXPECT_NE(std::string(e.what()).find(row.message), std::string::npos) << e.what();
        }
    }
}

}  // namespace
