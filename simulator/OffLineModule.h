// The reader's own features: the off-line store (the reader recording the tags of its field
// while off-line mode is on), the clock and the four relays.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <span>
#include <vector>

#include "ReaderModel.h"
#include "Scenario.h"

namespace sim {

class OffLineModule : public Module {
public:
    static constexpr size_t kCapacity = 1000;   // records the store holds; later sightings are dropped

    // Milliseconds of a clock that never goes back.
    using TimeSource = std::function<int64_t()>;

    explicit OffLineModule(ReaderModel &model);
    // Relays drop at a reset; the clock runs on and the stored records stay.
    void Boot() override;

    // For tests: time from `now` from here on; the clock keeps the time it shows, and recording
    // starts afresh.
    void SetTimeSource(TimeSource now);

    // Records the sightings due up to now (see simulator/README.md), then the stored records.
    struct Stored {
        uint32_t serial;
        OffLineEntry entry;
    };
    const std::deque<Stored> &Records();
    StoredTime ClockNow() const;
    uint8_t Relays() const { return relays_; }

private:
    Reply SetEnable(std::span<const uint8_t> req);
    Reply Read(std::span<const uint8_t> req);
    Reply Forget(std::span<const uint8_t> req);
    Reply SetRelays(std::span<const uint8_t> req);
    Reply GetRelays(std::span<const uint8_t> req);
    Reply SetClock(std::span<const uint8_t> req);
    Reply GetClock(std::span<const uint8_t> req);

    int64_t ClockMs(int64_t steady) const { return clockBaseMs_ + (steady - steadyBase_); }
    void Store(int64_t steady, uint8_t type, std::span<const uint8_t> id);
    // Brings the store up to now: while off-line mode is on, every tag of the field is recorded
    // when it is first seen and again each record interval while it stays.
    void CatchUp();

    ReaderModel &model_;
    TimeSource now_;
    int64_t steadyBase_ = 0;    // the time source at the last setting of the clock
    int64_t clockBaseMs_ = 0;   // the clock then: milliseconds from 1970-01-01 00:00:00, no time zone
    std::deque<Stored> store_;
    uint32_t nextSerial_ = 1;
    bool recording_ = false;
    std::map<std::vector<uint8_t>, int64_t> lastSeen_;   // type and ID -> time of its last record
    uint8_t relays_ = 0;
};

}  // namespace sim
