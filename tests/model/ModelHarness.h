// A reader model in process, with requests built the way the library builds them.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include <gtest/gtest.h>

#include "Payloads.h"
#include "Protocol.h"
#include "ReaderModel.h"

namespace modeltest {

// Builds Options with the given tag count and seed, using seed 1 unless another is passed. A count
// of zero gives an empty field.
inline sim::Options WithTags(int tags, uint32_t seed = 1) {
    sim::Options o;
    o.tags = tags;
    o.seed = seed;
    return o;
}

// Owns one ReaderModel and hands it raw request payloads. Call skips framing and returns the
// model's Reply as it is.
struct Harness {
    explicit Harness(const sim::Options &o = {}) : model(o) {}

    sim::Reply Call(uint8_t command, const std::vector<uint8_t> &request) { return model.Handle(command, request); }

    // Decodes an identification reply the way the library does.
    std::vector<TagRecord> Identify(uint8_t command, std::vector<uint8_t> request) {
        const sim::Reply r = Call(command, request);
        EXPECT_EQ(r.status, proto::kDevOk);
        // count starts at 0xEE so that a decode which never sets it yields no records, rather than
        // copying the uninitialised array.
        TagRecord records[READER_MAX_TAGS];
        uint8_t count = 0xEE;
        EXPECT_EQ(payload::DecodeTagRecords(r.data, &count, records), READER_OK);
        if (count == 0xEE) return {};
        return std::vector<TagRecord>(records, records + count);
    }

    sim::Reply SetParam(uint32_t address, std::vector<uint8_t> bytes) {
        std::vector<uint8_t> req(payload::kParamHead);
        payload::PutU32(req.data(), address);
        req[4] = static_cast<uint8_t>(bytes.size());
        req.insert(req.end(), bytes.begin(), bytes.end());
        return Call(proto::kCmdSetParameter, req);
    }

    sim::Reply GetParam(uint32_t address, uint8_t length) {
        std::vector<uint8_t> req(payload::kParamHead);
        payload::PutU32(req.data(), address);
        req[4] = length;
        return Call(proto::kCmdGetParameter, req);
    }

    // Builds a Gen2 memory request: a four-byte access password, the bank, the word address, the
    // word count, then any data.
    static std::vector<uint8_t> MemoryRequest(uint32_t password, uint8_t bank, uint8_t address, uint8_t count,
                                              std::vector<uint8_t> data = {}) {
        std::vector<uint8_t> req(payload::kGen2Head);
        payload::PutU32(req.data(), password);
        req[4] = bank;
        req[5] = address;
        req[6] = count;
        req.insert(req.end(), data.begin(), data.end());
        return req;
    }

    sim::Reply Read(uint8_t bank, uint8_t address, uint8_t count, uint32_t password = 0) {
        return Call(proto::kCmdGen2Read, MemoryRequest(password, bank, address, count));
    }

    sim::Reply Write(uint8_t bank, uint8_t address, std::vector<uint8_t> data, uint32_t password = 0) {
        // The word count is the data size halved, so data is given as whole 16-bit words.
        const uint8_t count = static_cast<uint8_t>(data.size() / 2);
        return Call(proto::kCmdGen2Write, MemoryRequest(password, bank, address, count, data));
    }

    sim::ReaderModel model;
};

// Copies the first idLength bytes of the record's ID, the form the tests compare.
inline std::vector<uint8_t> Id(const TagRecord &r) { return std::vector<uint8_t>(r.id, r.id + r.idLength); }

}  // namespace modeltest
