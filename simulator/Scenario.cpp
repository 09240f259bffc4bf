// Scenario files: the tags in the field as a small JSON document.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "PayloadsIdMatch.h"
#include "Scenario.h"

namespace sim {

namespace {

using nlohmann::json;

// Tags are numbered from 1 in the message, so index 0 reads "tag 1: ...".
[[noreturn]] void Bad(size_t index, const std::string &why) {
    throw std::runtime_error("tag " + std::to_string(index + 1) + ": " + why);
}

// Callers check contains first, because at() on a missing key throws a json exception rather than
// std::runtime_error. A ParseHex failure is thrown again with the tag number and field name in
// front.
std::vector<uint8_t> HexField(const json &tag, size_t index, const char *name) {
    const json &v = tag.at(name);
    if (!v.is_string()) Bad(index, std::string(name) + " must be a hex string");
    try {
        return ParseHex(v.get<std::string>());
    } catch (const std::runtime_error &e) {
        Bad(index, std::string(name) + ": " + e.what());
    }
}

// A missing antenna means antenna 1. A non-integer such as 2.5, or a value such as 0 or 5, is
// rejected before the narrowing cast.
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
    // A shorter value changes only the leading bytes and leaves the rest of the bank as it was.
    // For example, a 4-byte tid overwrites the first 4 bytes of the generated TID and keeps its
    // last 4.
    if (bytes.size() > bank.size()) Bad(index, std::string(name) + " holds more than " + std::to_string(bank.size()) + " bytes");
    std::copy(bytes.begin(), bytes.end(), bank.begin());
}

// Exactly 4 bytes are copied to out. The callers place the kill password at reserved bytes 0 to 3
// and the access password at bytes 4 to 7.
void Password(const json &tag, size_t index, const char *name, uint8_t *out) {
    if (!tag.contains(name)) return;
    const auto bytes = HexField(tag, index, name);
    if (bytes.size() != 4) Bad(index, std::string(name) + " must be 8 hex digits");
    std::copy(bytes.begin(), bytes.end(), out);
}

// "locks": an object naming the areas whose lock state is not the factory's.
void Locks(const json &tag, size_t index, Gen2Tag &t) {
    if (!tag.contains("locks")) return;
    const json &locks = tag["locks"];
    if (!locks.is_object()) Bad(index, "locks must be an object");
    static const char *const kAreas[Gen2Tag::kLockAreas] = {"kill", "access", "epc", "tid", "user"};
    static const char *const kStates[] = {"writable", "permanently writable", "writable with password",
                                          "permanently locked"};
    // Areas may appear in any order and only the named ones change. The position of a name in
    // kAreas and of a state in kStates is cast to the enum, so both tables follow the enum's
    // order. For example, "epc": "permanently locked" gives area 2 and state 3.
    for (const auto &[name, value] : locks.items()) {
        const auto area = std::find(std::begin(kAreas), std::end(kAreas), name);
        if (area == std::end(kAreas)) Bad(index, "locks: unknown area \"" + name + "\"");
        // A value that is not a string falls through to end(), which reports the same error as an
        // unknown state text.
        const auto state = value.is_string() ? std::find(std::begin(kStates), std::end(kStates), value.get<std::string>())
                                             : std::end(kStates);
        if (state == std::end(kStates))
            Bad(index, "locks." + name +
                           " must be \"writable\", \"permanently writable\", \"writable with password\" or "
                           "\"permanently locked\"");
        t.SetLock(static_cast<Gen2Tag::LockArea>(area - std::begin(kAreas)),
                  static_cast<Gen2Tag::LockState>(state - std::begin(kStates)));
    }
}

// The byte addresses an ISO tag has locked, on top of the UID that is locked at the factory.
void LockedBytes(const json &tag, size_t index, IsoTag &t) {
    if (!tag.contains("locked")) return;
    const json &v = tag["locked"];
    if (!v.is_array()) Bad(index, "locked must be an array of byte addresses 0 to 255");
    for (const json &a : v) {
        // The value is checked as int64 before it is narrowed, so -1 or 300 are rejected instead
        // of wrapping. A repeated address only sets the same bit again.
        if (!a.is_number_integer() || a.get<int64_t>() < 0 || a.get<int64_t>() >= int64_t(IsoTag::kMemoryBytes))
            Bad(index, "locked must be an array of byte addresses 0 to 255");
        t.locked.set(size_t(a.get<int64_t>()));
    }
}

// Turning parse errors into std::runtime_error lets FromFile put the path in front of them, as it
// does for every other scenario error.
json Parse(std::string_view text) {
    try {
        return json::parse(text);
    } catch (const json::parse_error &e) {
        throw std::runtime_error(std::string("not valid JSON: ") + e.what());
    }
}

// Tags are checked in file order and the first bad one throws, so a caller never gets a partly
// built field.
TagField TagsFrom(const json &doc) {
    if (!doc.is_object() || !doc.contains("tags") || !doc["tags"].is_array())
        throw std::runtime_error("expected an object with a \"tags\" array");
    TagField field;
    const json &tags = doc["tags"];
    for (size_t i = 0; i < tags.size(); ++i) {
        const json &tag = tags[i];
        if (!tag.is_object() || !tag.contains("kind") || !tag["kind"].is_string())
            Bad(i, "expected an object with a \"kind\" of \"gen2\" or \"iso6b\"");
        const std::string kind = tag["kind"].get<std::string>();
        // The uid fills the first kUidBytes of memory, and "memory" is written from kUserStart on,
        // so it can never overwrite the uid.
        if (kind == "iso6b") {
            if (!tag.contains("uid")) Bad(i, "an iso6b tag needs a \"uid\"");
            const auto uid = HexField(tag, i, "uid");
            if (uid.size() != IsoTag::kUidBytes) Bad(i, "uid must be 8 bytes");
            IsoTag t;
            t.antenna = Antenna(tag, i);
            std::copy(uid.begin(), uid.end(), t.memory.begin());
            Fill(tag, i, "memory", std::span(t.memory).subspan(IsoTag::kUserStart));
            LockedBytes(tag, i, t);
            field.iso.push_back(t);
        } else if (kind == "gen2") {
            if (!tag.contains("epc")) Bad(i, "a gen2 tag needs an \"epc\"");
            const auto epc = HexField(tag, i, "epc");
            // The EPC must be whole 16-bit words within the word limits. For example, 12 bytes (6
            // words) passes, while 13 bytes fails on the odd size.
            if (epc.size() % 2 || epc.size() < 2u * Gen2Tag::kMinEpcWords || epc.size() > 2u * Gen2Tag::kMaxEpcWords)
                Bad(i, "epc must be 6 to 15 words (12 to 30 bytes, even)");
            Gen2Tag t;
            t.antenna = Antenna(tag, i);
            t.SetEpc(epc);
            // A TID that tells the tags apart unless the file gives one.
            const uint8_t head[8] = {0xE2, 0x80, 0x11, 0x05, 0x00, 0x00, static_cast<uint8_t>((i + 1) >> 8),
                                     static_cast<uint8_t>(i + 1)};
            // The last two head bytes hold index + 1 big-endian. The tag at index 299 gets 300,
            // that is 0x01 and 0x2C.
            std::copy(std::begin(head), std::end(head), t.tid.begin());
            // This runs after the generated head is copied, so a TID given in the file overwrites
            // it from byte 0.
            Fill(tag, i, "tid", t.tid);
            Fill(tag, i, "user", t.user);
            Password(tag, i, "killPassword", t.reserved.data());
            Password(tag, i, "accessPassword", t.reserved.data() + 4);
            Locks(tag, i, t);
            // eas is optional; when it is present it must be a JSON boolean.
            if (tag.contains("eas")) {
                if (!tag["eas"].is_boolean()) Bad(i, "eas must be true or false");
                t.eas = tag["eas"].get<bool>();
            }
            field.gen2.push_back(t);
        } else {
            Bad(i, "unknown kind \"" + kind + "\"");
        }
    }
    return field;
}

// The array the document names `name`, or an empty one when it has none.
const json &OptionalArray(const json &doc, const char *name, const char *notArray) {
    // The empty array is static, so the returned reference stays valid after the call. A document
    // that is not an object, or has no such key, reads as no lines at all.
    static const json kNone = json::array();
    if (!doc.is_object() || !doc.contains(name)) return kNone;
    const json &v = doc[name];
    if (!v.is_array()) throw std::runtime_error(notArray);
    return v;
}

std::vector<IdMatchEntry> IdMatchFrom(const json &doc) {
    std::vector<IdMatchEntry> list;
    const json &lines = OptionalArray(doc, "idMatch", "\"idMatch\" must be an array of lines");
    // The count is checked before any line is parsed, so an oversized list fails whole.
    if (lines.size() > payload::idm::kMaxRecords) throw std::runtime_error("\"idMatch\" holds more than 2001 lines");
    for (size_t i = 0; i < lines.size(); ++i) {
        auto bad = [i](const std::string &why) -> std::runtime_error {
            return std::runtime_error("idMatch line " + std::to_string(i + 1) + ": " + why);
        };
        if (!lines[i].is_string()) throw bad("must be a text such as \"4*300833B2DDD9014000000001\"");
        const std::string line = lines[i].get<std::string>();
        // Each line is a type digit, then '*', then the ID in hex, as in "4*...".
        if (line.size() < 2 || (line[0] != '1' && line[0] != '4' && line[0] != '6') || line[1] != '*')
            throw bad("must start with 1*, 4* or 6*");
        IdMatchEntry e;
        // The digit becomes its number, so '4' minus '0' gives type 4.
        e.type = static_cast<uint8_t>(line[0] - '0');
        std::vector<uint8_t> id;
        try {
            id = ParseHex(std::string_view(line).substr(2));
        } catch (const std::runtime_error &err) {
            throw bad(err.what());
        }
        // The expected ID size depends on the type. The message counts hex digits, two per byte,
        // so a 12-byte ID asks for 24 digits.
        const size_t want = payload::idm::IdBytes(e.type);
        if (id.size() != want) throw bad("the ID must be " + std::to_string(want * 2) + " hex digits");
        std::copy(id.begin(), id.end(), e.id.begin());
        list.push_back(e);
    }
    return list;
}

// Records are numbered from 1 in the message, as tags are in Bad.
[[noreturn]] void BadRecord(size_t index, const std::string &why) {
    throw std::runtime_error("off-line record " + std::to_string(index + 1) + ": " + why);
}

// "YYYY-MM-DD hh:mm:ss" as the reader stored it: the fields are taken as they stand, so that a
// record may hold a date that does not exist (month 0).
StoredTime RecordTime(const json &record, size_t index) {
    if (!record.contains("time") || !record["time"].is_string()) BadRecord(index, "needs a \"time\" text");
    const std::string text = record["time"].get<std::string>();
    unsigned v[6];
    char tail = 0;
    // %c catches anything after the seconds. Trailing text makes seven conversions and too few
    // fields make fewer than six, so both are rejected.
    if (std::sscanf(text.c_str(), "%u-%u-%u %u:%u:%u%c", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &tail) != 6)
        BadRecord(index, "time must read YYYY-MM-DD hh:mm:ss");
    // Each field is checked against its stored width before narrowing: the year up to 65535, the
    // rest up to 255. Values that are no real date, such as month 0 or month 13, pass.
    if (v[0] > 65535 || v[1] > 255 || v[2] > 255 || v[3] > 255 || v[4] > 255 || v[5] > 255)
        BadRecord(index, "a time field is too large to store");
    StoredTime t;
    t.year = static_cast<uint16_t>(v[0]);
    t.month = static_cast<uint8_t>(v[1]);
    t.day = static_cast<uint8_t>(v[2]);
    t.hour = static_cast<uint8_t>(v[3]);
    t.minute = static_cast<uint8_t>(v[4]);
    t.second = static_cast<uint8_t>(v[5]);
    return t;
}

std::vector<OffLineEntry> OffLineFrom(const json &doc) {
    std::vector<OffLineEntry> records;
    const json &list = OptionalArray(doc, "offline", "\"offline\" must be an array");
    for (size_t i = 0; i < list.size(); ++i) {
        const json &record = list[i];
        if (!record.is_object()) BadRecord(i, "expected an object");
        OffLineEntry e;
        e.time = RecordTime(record, i);
        // The type is range-checked before the cast to uint8_t, so 256 is rejected instead of
        // wrapping to 0.
        if (!record.contains("type") || !record["type"].is_number_integer() || record["type"].get<int>() < 0 ||
            record["type"].get<int>() > 255)
            BadRecord(i, "type must be a number from 0 to 255");
        e.type = static_cast<uint8_t>(record["type"].get<int>());
        if (!record.contains("id") || !record["id"].is_string()) BadRecord(i, "needs an \"id\" of hex");
        try {
            e.id = ParseHex(record["id"].get<std::string>());
        } catch (const std::runtime_error &err) {
            BadRecord(i, std::string("id: ") + err.what());
        }
        // IDs longer than 30 bytes are rejected after parsing; shorter ones are kept at their own
        // length.
        if (e.id.size() > 30) BadRecord(i, "id holds more than 30 bytes");
        records.push_back(std::move(e));
    }
    return records;
}

}  // namespace

// The document is parsed once, and all three sections are read from that same parsed value.
Scenario Scenario::FromText(std::string_view text) {
    const json doc = Parse(text);
    // In this order, so that a file with several faults names the same one as before.
    Scenario s;
    s.field = TagsFrom(doc);
    s.offline = OffLineFrom(doc);
    s.idMatch = IdMatchFrom(doc);
    return s;
}

Scenario Scenario::FromFile(const std::string &path) {
    // The whole file is read into one string in binary mode, so the bytes reach the JSON parser
    // unchanged.
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("scenario " + path + ": cannot be read");
    std::ostringstream text;
    text << in.rdbuf();
    // A parsing error gets the path in front, for example "scenario f.json: tag 2: antenna must be
    // 1 to 4".
    try {
        return FromText(text.str());
    } catch (const std::runtime_error &e) {
        throw std::runtime_error("scenario " + path + ": " + e.what());
    }
}

// Each of these entry points parses the whole text but reads only its own section, so faults in
// the other sections are not reported.
TagField TagField::FromScenarioText(std::string_view text) { return TagsFrom(Parse(text)); }
std::vector<IdMatchEntry> IdMatchFromScenarioText(std::string_view text) { return IdMatchFrom(Parse(text)); }
std::vector<OffLineEntry> OffLineRecordsFromScenarioText(std::string_view text) { return OffLineFrom(Parse(text)); }

}  // namespace sim
