// A scenario file: the tags in the field and what the reader holds when it starts, read and
// checked once when the reader is made (format in simulator/README.md).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "TagField.h"

namespace sim {

struct IdMatchEntry {
    uint8_t type = 0;
    std::array<uint8_t, 12> id{};   // the first 8 or 12 bytes are used, by the type
};

// A date and time as the reader keeps it. Records preloaded from a scenario may hold fields
// that form no valid date.
struct StoredTime {
    uint16_t year = 0;
    uint8_t month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

struct OffLineEntry {
    StoredTime time;
    uint8_t type = 0;
    std::vector<uint8_t> id;   // at most 30 bytes
};

struct Scenario {
    TagField field;                       // "tags"
    std::vector<OffLineEntry> offline;    // "offline": stored records, oldest first
    std::vector<IdMatchEntry> idMatch;    // "idMatch": the preloaded ID-match list

    // Throws std::runtime_error naming the file, then the tag, record or line at fault.
    static Scenario FromFile(const std::string &path);
    static Scenario FromText(std::string_view json);
};

// One part of a scenario document, for tests of that part. Each throws std::runtime_error naming
// what is at fault; the last two give none when the document has no such array.
std::vector<IdMatchEntry> IdMatchFromScenarioText(std::string_view json);
std::vector<OffLineEntry> OffLineRecordsFromScenarioText(std::string_view json);

}  // namespace sim
