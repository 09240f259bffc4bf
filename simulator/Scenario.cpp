// Scenario files: the tags in the field as a small JSON document.
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "IdMatchList.h"
#include "PayloadsIdMatch.h"
#include "TagField.h"

namespace sim {

namespace {

using nlohmann::json;

[[noreturn]] void Bad(size_t index, const std::string &why) {
    throw std::runtime_error("tag " + std::to_string(index + 1) + ": " + why);
}

std::vector<uint8_t> HexField(const json &tag, size_t index, const char *name) {
    const json &v = tag.at(name);
    if (!v.is_string()) Bad(index, std::string(name) + " must be a hex string");
    try {
        return ParseHex(v.get<std::string>());
    } catch (const std::runtime_error &e) {
        Bad(index, std::string(name) + ": " + e.what());
    }
}

uint8_t Antenna(const json &tag, size_t index) {
    if (!tag.contains("antenna")) return 1;
    const json &v = tag["antenna"];
    if (!v.is_number_integer() || v.get<int>() < 1 || v.get<int>() > 4) Bad(index, "antenna must be 1 to 4");
    return static_cast<uint8_t>(v.get<int>());
}

// Copies an optional hex field into a bank from its start; longer than the bank is an error.
void Fill(const json &tag, size_t index, const char *name, std::span<uint8_t> bank) {
    if (!tag.contains(name)) return;
    const auto bytes = HexField(tag, index, name);
    if (bytes.size() > bank.size()) Bad(index, std::string(name) + " holds more than " + std::to_string(bank.size()) + " bytes");
    std::copy(bytes.begin(), bytes.end(), bank.begin());
}

void Password(const json &tag, size_t index, const char *name, uint8_t *out) {
    if (!tag.contains(name)) return;
    const auto bytes = HexField(tag, index, name);
    if (bytes.size() != 4) Bad(index, std::string(name) + " must be 8 hex digits");
    std::copy(bytes.begin(), bytes.end(), out);
}

}  // namespace

TagField TagField::FromScenarioText(std::string_view text) {
    json doc;
    try {
        doc = json::parse(text);
    } catch (const json::parse_error &e) {
        throw std::runtime_error(std::string("not valid JSON: ") + e.what());
    }
    if (!doc.is_object() || !doc.contains("tags") || !doc["tags"].is_array())
        throw std::runtime_error("expected an object with a \"tags\" array");
    TagField field;
    const json &tags = doc["tags"];
    for (size_t i = 0; i < tags.size(); ++i) {
        const json &tag = tags[i];
        if (!tag.is_object() || !tag.contains("kind") || !tag["kind"].is_string())
            Bad(i, "expected an object with a \"kind\" of \"gen2\" or \"iso6b\"");
        const std::string kind = tag["kind"].get<std::string>();
        if (kind == "iso6b") {
            if (!tag.contains("uid")) Bad(i, "an iso6b tag needs a \"uid\"");
            const auto uid = HexField(tag, i, "uid");
            if (uid.size() != IsoTag::kUidBytes) Bad(i, "uid must be 8 bytes");
            IsoTag t;
            t.antenna = Antenna(tag, i);
            std::copy(uid.begin(), uid.end(), t.memory.begin());
            field.iso.push_back(t);
        } else if (kind == "gen2") {
            if (!tag.contains("epc")) Bad(i, "a gen2 tag needs an \"epc\"");
            const auto epc = HexField(tag, i, "epc");
            if (epc.size() % 2 || epc.size() < 2u * Gen2Tag::kMinEpcWords || epc.size() > 2u * Gen2Tag::kMaxEpcWords)
                Bad(i, "epc must be 6 to 15 words (12 to 30 bytes, even)");
            Gen2Tag t;
            t.antenna = Antenna(tag, i);
            t.SetEpc(epc);
            // A TID that tells the tags apart unless the file gives one.
            const uint8_t head[8] = {0xE2, 0x80, 0x11, 0x05, 0x00, 0x00, static_cast<uint8_t>((i + 1) >> 8),
                                     static_cast<uint8_t>(i + 1)};
            std::copy(std::begin(head), std::end(head), t.tid.begin());
            Fill(tag, i, "tid", t.tid);
            Fill(tag, i, "user", t.user);
            Password(tag, i, "killPassword", t.reserved.data());
            Password(tag, i, "accessPassword", t.reserved.data() + 4);
            field.gen2.push_back(t);
        } else {
            Bad(i, "unknown kind \"" + kind + "\"");
        }
    }
    return field;
}

std::vector<IdMatchEntry> IdMatchFromScenarioText(std::string_view text) {
    json doc;
    try {
        doc = json::parse(text);
    } catch (const json::parse_error &e) {
        throw std::runtime_error(std::string("not valid JSON: ") + e.what());
    }
    std::vector<IdMatchEntry> list;
    if (!doc.is_object() || !doc.contains("idMatch")) return list;
    const json &lines = doc["idMatch"];
    if (!lines.is_array()) throw std::runtime_error("\"idMatch\" must be an array of lines");
    if (lines.size() > payload::idm::kMaxRecords) throw std::runtime_error("\"idMatch\" holds more than 2001 lines");
    for (size_t i = 0; i < lines.size(); ++i) {
        auto bad = [i](const std::string &why) -> std::runtime_error {
            return std::runtime_error("idMatch line " + std::to_string(i + 1) + ": " + why);
        };
        if (!lines[i].is_string()) throw bad("must be a text such as \"4*300833B2DDD9014000000001\"");
        const std::string line = lines[i].get<std::string>();
        if (line.size() < 2 || (line[0] != '1' && line[0] != '4' && line[0] != '6') || line[1] != '*')
            throw bad("must start with 1*, 4* or 6*");
        IdMatchEntry e;
        e.type = static_cast<uint8_t>(line[0] - '0');
        std::vector<uint8_t> id;
        try {
            id = ParseHex(std::string_view(line).substr(2));
        } catch (const std::runtime_error &err) {
            throw bad(err.what());
        }
        const size_t want = payload::idm::IdBytes(e.type);
        if (id.size() != want) throw bad("the ID must be " + std::to_string(want * 2) + " hex digits");
        std::copy(id.begin(), id.end(), e.id.begin());
        list.push_back(e);
    }
    return list;
}

std::vector<IdMatchEntry> IdMatchFromScenarioFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("scenario " + path + ": cannot be read");
    std::ostringstream text;
    text << in.rdbuf();
    try {
        return IdMatchFromScenarioText(text.str());
    } catch (const std::runtime_error &e) {
        throw std::runtime_error("scenario " + path + ": " + e.what());
    }
}

TagField TagField::FromScenarioFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("scenario " + path + ": cannot be read");
    std::ostringstream text;
    text << in.rdbuf();
    try {
        return FromScenarioText(text.str());
    } catch (const std::runtime_error &e) {
        throw std::runtime_error("scenario " + path + ": " + e.what());
    }
}

}  // namespace sim
