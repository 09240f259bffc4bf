// Off-line records, the clock and the four relays.
#include "OffLineModule.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <queue>

#include "Modules.h"
#include "ParameterMemory.h"
#include "PayloadsOffLine.h"
#include "Protocol.h"
#include "TagFieldModule.h"

namespace sim {

namespace {

int64_t SteadyMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Days from 1970-01-01 of a date of the proleptic Gregorian calendar.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Counting the year from March puts the leap day last; e.g. 1970-01-01 gives y 1969, era 4,
    // yoe 369, doy 306, doe 135080, and 4 * 146097 + 135080 - 719468 is 0.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

StoredTime CivilFromSeconds(int64_t seconds) {
    // Division truncates toward zero, so a negative remainder is moved up a day: -1 second becomes
    // day -1 at 86399 s, 1969-12-31 23:59:59.
    int64_t days = seconds / 86400, rest = seconds % 86400;
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    const int64_t z = days + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    StoredTime t;
    t.year = static_cast<uint16_t>(static_cast<int64_t>(yoe) + era * 400 + (m <= 2));
    t.month = static_cast<uint8_t>(m);
    t.day = static_cast<uint8_t>(d);
    t.hour = static_cast<uint8_t>(rest / 3600);
    t.minute = static_cast<uint8_t>(rest / 60 % 60);
    t.second = static_cast<uint8_t>(rest % 60);
    return t;
}

unsigned DaysInMonth(unsigned year, unsigned month) {
    static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // month must be 1 to 12; e.g. 1900 is not leap, so February has 28 days, while 2000 has 29.
    return month == 2 && leap ? 29 : kDays[month - 1];
}

ReaderDateTime ToWire(const StoredTime &t) {
    ReaderDateTime w{};
    w.year = t.year;
    w.month = t.month;
    w.day = t.day;
    w.hour = t.hour;
    w.minute = t.minute;
    w.second = t.second;
    return w;
}

// The host's local time, where the reader's clock starts at power-up.
int64_t HostLocalMs() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // The local wall time is counted as if it had no zone, matching the clock's base, which
    // carries none.
    localtime_r(&now, &local);
    const int64_t days = DaysFromCivil(local.tm_year + 1900, unsigned(local.tm_mon + 1), unsigned(local.tm_mday));
    return (days * 86400 + local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec) * 1000;
}

}  // namespace

OffLineModule::OffLineModule(ReaderModel &model) : model_(model), now_(SteadyMs) {
    // Both bases are taken together, so the clock starts at the host's local time.
    steadyBase_ = now_();
    clockBaseMs_ = HostLocalMs();

    if (const Scenario *scenario = model.scenario()) {
        for (const OffLineEntry &entry : scenario->offline) {
            // Scenario records beyond the capacity are left out; the rest get serials from 1 in
            // document order.
            if (store_.size() == kCapacity) break;
            store_.push_back({nextSerial_++, entry});
        }
    }

    model.Register(proto::kCmdSetOffLineEnable, [this](auto req) { return SetEnable(req); });
    model.Register(proto::kCmdReadOffLine, [this](auto req) { return Read(req); });
    model.Register(proto::kCmdForgetOffLine, [this](auto req) { return Forget(req); });
    model.Register(proto::kCmdSetRelays, [this](auto req) { return SetRelays(req); });
    model.Register(proto::kCmdGetRelays, [this](auto req) { return GetRelays(req); });
    model.Register(proto::kCmdSetClock, [this](auto req) { return SetClock(req); });
    model.Register(proto::kCmdGetClock, [this](auto req) { return GetClock(req); });
}

void OffLineModule::Boot() {
    relays_ = 0;
    // Catching up at a reset stores the sightings that fell due before it.
    CatchUp();
}

void OffLineModule::SetTimeSource(TimeSource now) {
    // The clock's present reading is taken with the old source before the switch, then based on
    // the new source, so the shown time does not jump.
    clockBaseMs_ = ClockMs(now_());
    now_ = std::move(now);
    steadyBase_ = now_();
    recording_ = false;
    lastSeen_.clear();
}

const std::deque<OffLineModule::Stored> &OffLineModule::Records() {
    CatchUp();
    return store_;
}

StoredTime OffLineModule::ClockNow() const {
    int64_t ms = ClockMs(now_());
    // Flooring for a negative time: -1 ms becomes (-1000) / 1000, second -1, not 0.
    return CivilFromSeconds(ms >= 0 ? ms / 1000 : (ms - 999) / 1000);
}

void OffLineModule::Store(int64_t steady, uint8_t type, std::span<const uint8_t> id) {
    // A full store drops the sighting; the serial is not used up.
    if (store_.size() >= kCapacity) return;
    const int64_t ms = ClockMs(steady);
    OffLineEntry e;
    // The record carries the time it fell due, which may be earlier than now.
    e.time = CivilFromSeconds(ms >= 0 ? ms / 1000 : (ms - 999) / 1000);
    e.type = type;
    e.id.assign(id.begin(), id.end());
    store_.push_back({nextSerial_++, std::move(e)});
}

void OffLineModule::CatchUp() {
    const int64_t now = now_();
    const bool on = model_.Get<ParameterModule>().At(para::kOffLineEnable) == 1;
    if (!on) {
        recording_ = false;
        lastSeen_.clear();
        return;
    }
    const auto &memory = model_.Get<ParameterModule>();
    // Two parameter bytes, high first: 0x01 0x2C is 300 s; 0 is taken as 1 s, so the interval is
    // never zero.
    const int64_t seconds = (int64_t(memory.At(para::kOffLineInterval)) << 8) | memory.At(para::kOffLineInterval + 1);
    const int64_t interval = std::max<int64_t>(seconds, 1) * 1000;

    // The tags the reader sees now, as the off-line records name them.
    std::vector<std::pair<uint8_t, std::vector<uint8_t>>> seen;
    TagField &field = model_.Get<TagFieldModule>().Field();
    for (const IsoTag &t : field.iso) seen.push_back({TAG_ISO18000_6B, {t.Uid().begin(), t.Uid().end()}});
    for (const Gen2Tag &t : field.gen2)
        if (!t.killed) seen.push_back({TAG_GEN2_EPC, {t.Epc().begin(), t.Epc().end()}});

    // A tag already recorded is due again one interval after its last record, and each
    // interval after that while it stays; one seen for the first time is due now. The store
    // takes them oldest first while it has room; a sighting it has no room for is dropped.
    struct Due {
        int64_t at;
        size_t tag;
        // Ties on time go to the lower field index, so records due together follow field order,
        // ISO tags before Gen2.
        bool operator>(const Due &o) const { return at != o.at ? at > o.at : tag > o.tag; }
    };
    // std::greater makes this a min-heap: the earliest due sighting comes out first.
    std::priority_queue<Due, std::vector<Due>, std::greater<Due>> due;
    std::map<std::vector<uint8_t>, int64_t> last;
    for (size_t i = 0; i < seen.size(); ++i) {
        std::vector<uint8_t> key = seen[i].second;
        // The type leads the key, so the same bytes under different types are different tags.
        key.insert(key.begin(), seen[i].first);
        if (last.count(key)) continue;   // the same ID twice in the field is one tag
        // Without recording under way, every tag counts as first seen.
        const auto before = recording_ ? lastSeen_.find(key) : lastSeen_.end();
        if (before == lastSeen_.end()) {
            due.push({now, i});
            last[key] = now;
        } else {
            // Only the first missed interval is queued here; the loop below queues the rest one by
            // one.
            if (before->second + interval <= now) due.push({before->second + interval, i});
            // The last record time moves on by whole intervals not past now: last 0, interval
            // 1000, now 3500 gives 3000, matching records at 1000, 2000 and 3000.
            last[key] = before->second + (now - before->second) / interval * interval;
        }
    }
    while (!due.empty() && store_.size() < kCapacity) {
        const Due d = due.top();
        due.pop();
        Store(d.at, seen[d.tag].first, seen[d.tag].second);
        // A sighting is requeued one interval later while that time is still not past now.
        if (d.at + interval <= now) due.push({d.at + interval, d.tag});
    }
    // Tags that left the field drop out of the map, so a tag that returns is recorded at once.
    lastSeen_ = std::move(last);
    recording_ = true;
}

Reply OffLineModule::SetEnable(std::span<const uint8_t> req) {
    if (req.size() != 1 || req[0] > 1) return Status(proto::kDevBadRequest);
    // The first catch-up records under the old mode; the second, when turning on, records the
    // field at once.
    CatchUp();
    // The mode lives in the parameter memory, so that a parameter read sees what was set.
    if (!model_.Get<ParameterModule>().Write(para::kOffLineEnable, req)) return Status(proto::kDevBusy);
    CatchUp();
    return {};
}

Reply OffLineModule::Read(std::span<const uint8_t> req) {
    if (req.size() != payload::kOffLineReadRequest || req[4] > payload::kMaxOffLinePerReply)
        return Status(proto::kDevBadRequest);
    CatchUp();
    const uint32_t from = payload::GetU32(req.data());
    const size_t wanted = req[4];
    auto it = std::find_if(store_.begin(), store_.end(), [from](const Stored &s) { return s.serial >= from; });
    Reply r;
    // Room for the most records asked, each at the largest ID, is trimmed to what was written
    // below.
    r.data.resize(payload::kOffLineReplyHead + wanted * (payload::kOffLineRecordHead + READER_MAX_ID_BYTES));
    // With nothing at or after from, the reply names the next serial to come, or from itself if
    // that is later.
    const uint32_t first = it != store_.end() ? it->serial : std::max(from, nextSerial_);
    uint8_t *out = r.data.data() + payload::kOffLineReplyHead;
    size_t n = 0;
    for (; it != store_.end() && n < wanted; ++it, ++n) {
        const OffLineEntry &e = it->entry;
        out += payload::PutOffLineRecord(out, ToWire(e.time), e.type, e.id.data(), static_cast<uint8_t>(e.id.size()));
    }
    payload::PutU32(r.data.data(), first);
    // 1 when stored records remain beyond those sent: serials 5 to 9, from 3 and 2 wanted send 5
    // and 6 with this set.
    r.data[4] = it != store_.end() ? 1 : 0;
    r.data[5] = static_cast<uint8_t>(n);
    r.data.resize(size_t(out - r.data.data()));
    return r;
}

Reply OffLineModule::Forget(std::span<const uint8_t> req) {
    if (req.size() != payload::kOffLineForgetRequest) return Status(proto::kDevBadRequest);
    CatchUp();
    const uint32_t below = payload::GetU32(req.data());
    while (!store_.empty() && store_.front().serial < below) store_.pop_front();
    return {};
}

Reply OffLineModule::SetRelays(std::span<const uint8_t> req) {
    // Mask bits outside the relays are refused.
    if (req.size() != 2 || (req[0] & ~payload::kRelayBits)) return Status(proto::kDevBadRequest);
    CatchUp();
    // Only masked relays take the new value: relays 0110 set as 0101, mask 0011, values 0010 gives
    // 0100 | 0010, that is 0110.
    relays_ = static_cast<uint8_t>((relays_ & ~req[0]) | (req[1] & req[0]));
    return {};
}

Reply OffLineModule::GetRelays(std::span<const uint8_t> req) {
    if (!req.empty()) return Status(proto::kDevBadRequest);
    CatchUp();
    return Reply{proto::kDevOk, {relays_}};
}

Reply OffLineModule::SetClock(std::span<const uint8_t> req) {
    if (req.size() != payload::kWireTime) return Status(proto::kDevBadRequest);
    const ReaderDateTime t = payload::GetTime(req.data());
    // Years 1 to 9999 with a real day of the month; e.g. February 29 of 1900 is refused.
    if (t.year < 1 || t.year > 9999 || t.month < 1 || t.month > 12 || t.day < 1 ||
        t.day > DaysInMonth(t.year, t.month) || t.hour > 23 || t.minute > 59 || t.second > 59)
        return Status(proto::kDevBadRequest);
    // Records due so far keep the time of the clock they were due under.
    CatchUp();
    steadyBase_ = now_();
    // The new base starts now, so the clock runs on from the set time.
    clockBaseMs_ = (DaysFromCivil(t.year, t.month, t.day) * 86400 + t.hour * 3600 + t.minute * 60 + t.second) * 1000;
    return {};
}

Reply OffLineModule::GetClock(std::span<const uint8_t> req) {
    if (!req.empty()) return Status(proto::kDevBadRequest);
    CatchUp();
    Reply r;
    r.data.resize(payload::kWireTime);
    // The reading is taken after the catch-up, from the same time source.
    payload::PutTime(r.data.data(), ToWire(ClockNow()));
    return r;
}

std::unique_ptr<Module> MakeOffLineModule(ReaderModel &model) { return std::make_unique<OffLineModule>(model); }

}  // namespace sim
