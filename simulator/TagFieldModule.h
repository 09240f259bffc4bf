// The tags in the field and the commands that reach them: identification and Gen2 memory.
#pragma once

#include <cstdint>
#include <span>

#include "ReaderModel.h"
#include "TagField.h"

namespace sim {

class TagFieldModule : public Module {
public:
    // Builds the field from --scenario, else --tags, else the built-in default field.
    explicit TagFieldModule(ReaderModel &model);

    // Takes the TID length from the parameter memory and starts the inventory round afresh.
    void Boot() override;

    TagField &Field() { return field_; }
    // The tag that memory commands act on: the first live Gen2 tag, or null.
    Gen2Tag *SingledOutGen2();

    static constexpr size_t kMaxRecords = 100;

private:
    Reply Identify(std::span<const uint8_t> req, bool multiple, bool var);
    Reply Gen2Read(std::span<const uint8_t> req);
    Reply Gen2Write(std::span<const uint8_t> req);
    Reply ContentList(std::span<const uint8_t> req);
    Reply InitEpcLength(std::span<const uint8_t> req);

    ReaderModel &model_;
    TagField field_;
    uint8_t tidWords_ = 4;
    size_t isoCursor_ = 0;
    size_t gen2Cursor_ = 0;
};

}  // namespace sim
