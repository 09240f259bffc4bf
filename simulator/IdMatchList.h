// The simulated reader's ID-match list: its records and the scenario lines that preload it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

struct IdMatchEntry {
    uint8_t type = 0;
    std::array<uint8_t, 12> id{};   // the first 8 or 12 bytes are used, by the type
};

// The "idMatch" lines of a scenario document ("4*300833B2DDD9014000000001" and so on); none when
// the document has no such array. Throws std::runtime_error naming the line at fault.
std::vector<IdMatchEntry> IdMatchFromScenarioText(std::string_view json);
std::vector<IdMatchEntry> IdMatchFromScenarioFile(const std::string &path);

}  // namespace sim
