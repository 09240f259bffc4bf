/*
 * Holds the fake's shared core and its connection, version, identification, parameter and Gen2
 * read/write functions. One process-wide State keeps the recorded calls, a first-in-first-out
 * queue of scripted answers per function name, and the next handle to give out. A faked function
 * records its call with Log, takes its answer with Next, copies the answer's bytes out with
 * CopyOut, and returns its status. Tests queue answers with Push or PushStatus before the code
 * under test runs, and read Calls, CallsOf or Names afterwards.
 */
#include "FakeReader.h"
#include "FakeInternal.h"

#include <algorithm>
#include <cstring>

namespace fake {

namespace detail {

// The answers queued for one name are used in order, and each is used once.
struct State {
    std::vector<Call> calls;
    std::map<std::string, std::deque<Answer>> script;
    ReaderHandle nextHandle = 1;
};

State &S() {
    // A function-local static is built on first use, so every fake source file reaches this same
    // instance.
    static State s;
    return s;
}

Answer Next(const std::string &fn) {
    // operator[] adds an empty queue for a name never scripted, so an unscripted call falls
    // through to the default Answer: status 0, no bytes, count -1.
    auto &q = S().script[fn];
    if (q.empty()) return Answer{};
    Answer a = q.front();
    q.pop_front();
    return a;
}

Call &Log(const char *fn, std::vector<int64_t> args) {
    S().calls.push_back(Call{fn, std::move(args), {}, {}, false});
    // The reference lives inside calls. The next push_back may move the vector, so callers fill
    // data or text before the next Log.
    return S().calls.back();
}

void CopyOut(const Answer &a, void *dst, size_t capacity) {
    // Copies min(out size, capacity) bytes. For example, 6 scripted bytes with capacity 4 give 4
    // bytes, and 2 scripted bytes leave the rest of dst as it was.
    if (dst && !a.out.empty()) std::memcpy(dst, a.out.data(), std::min(a.out.size(), capacity));
}

ReaderStatus Simple(const char *fn, std::vector<int64_t> args) {
    Log(fn, std::move(args));
    return Next(fn).status;
}

ReaderStatus Identify(const char *fn, std::vector<int64_t> args, uint8_t *count, TagRecord *records) {
    Log(fn, std::move(args));
    Answer a = Next(fn);
    CopyOut(a, records, sizeof(TagRecord) * READER_MAX_TAGS);
    // Without a scripted count, the count is the number of whole records in out, and a trailing
    // partial record is dropped. The uint8_t cast wraps anything above 255, so 300 becomes 44.
    if (count) *count = static_cast<uint8_t>(a.count >= 0 ? a.count : int(a.out.size() / sizeof(TagRecord)));
    return a.status;
}

}  // namespace detail

using namespace detail;

// Assigning a fresh State clears calls and queues together and puts nextHandle back to 1.
void Reset() { S() = State{}; }
void Push(const std::string &fn, Answer answer) { S().script[fn].push_back(std::move(answer)); }
void PushStatus(const std::string &fn, ReaderStatus status) { Push(fn, Answer{status, {}, -1}); }
const std::vector<Call> &Calls() { return S().calls; }
// Keeps the script and nextHandle, so queued answers still apply to later calls.
void ClearCalls() { S().calls.clear(); }

std::vector<Call> CallsOf(const std::string &fn) {
    std::vector<Call> r;
    for (auto &c : S().calls)
        if (c.fn == fn) r.push_back(c);
    return r;
}

std::vector<std::string> Names() {
    std::vector<std::string> r;
    for (auto &c : S().calls) r.push_back(c.fn);
    return r;
}

TagRecord Record(uint8_t type, uint8_t antenna, const std::vector<uint8_t> &id) {
    TagRecord r{};
    r.type = type;
    r.antenna = antenna;
    // An id longer than READER_MAX_ID_BYTES is cut, and idLength gives the cut length. The bytes
    // after it stay zero from the value-initialised record.
    r.idLength = static_cast<uint8_t>(std::min<size_t>(id.size(), READER_MAX_ID_BYTES));
    std::memcpy(r.id, id.data(), r.idLength);
    return r;
}

std::vector<uint8_t> Records(const std::vector<TagRecord> &records) {
    std::vector<uint8_t> out(records.size() * sizeof(TagRecord));
    // Lays the records' bytes back to back. An empty list gives an empty vector, which GetIdmData
    // treats as unscripted.
    if (!records.empty()) std::memcpy(out.data(), records.data(), out.size());
    return out;
}

}  // namespace fake

using fake::Answer;

extern "C" {

ReaderStatus READER_API SelectStation(StationNumber station) { return fake::detail::Simple("SelectStation", {station}); }

ReaderStatus READER_API OpenReader(ReaderHandle *handle, PortType portType, const char *port) {
    auto &c = fake::detail::Log("OpenReader", {portType});
    // nullText tells a null port apart from an empty string, since text is empty in both cases.
    c.nullText = port == nullptr;
    if (port) c.text = port;
    Answer a = fake::detail::Next("OpenReader");
    // A handle is handed out even with a failing status, and the counter moves on either way.
    if (handle) *handle = fake::detail::S().nextHandle++;
    return a.status;
}

ReaderStatus READER_API StopRFwork(ReaderHandle h) { return fake::detail::Simple("StopRFwork", {h}); }
ReaderStatus READER_API CloseReader(ReaderHandle h) { return fake::detail::Simple("CloseReader", {h}); }
ReaderStatus READER_API SetBaudRate(ReaderHandle h, BaudCode code) { return fake::detail::Simple("SetBaudRate", {h, code}); }
ReaderStatus READER_API ResetReader(ReaderHandle h) { return fake::detail::Simple("ResetReader", {h}); }

static ReaderStatus Version(const char *fn, ReaderHandle h, VersionRecord *v) {
    auto &c = fake::detail::Log(fn, {h});
    // Records the first four bytes the caller put in the record before the answer overwrites it.
    if (v) c.data.assign(v->bytes, v->bytes + 4);  // what the caller handed in
    Answer a = fake::detail::Next(fn);
    fake::detail::CopyOut(a, v, sizeof(VersionRecord));
    return a.status;
}
ReaderStatus READER_API GetFirmwareVersion(ReaderHandle h, VersionRecord *v) { return Version("GetFirmwareVersion", h, v); }
ReaderStatus READER_API GetSdkVersion(ReaderHandle h, VersionRecord *v) { return Version("GetSdkVersion", h, v); }

ReaderStatus READER_API IdentifySingleTagEx(ReaderHandle h, TagType t, uint8_t *count, TagRecord *r) {
    return fake::detail::Identify("IdentifySingleTagEx", {h, t}, count, r);
}
ReaderStatus READER_API IdentifyMultipleTagEx(ReaderHandle h, TagType t, uint8_t *count, TagRecord *r) {
    return fake::detail::Identify("IdentifyMultipleTagEx", {h, t}, count, r);
}
ReaderStatus READER_API IdentifySingleTagVarEx(ReaderHandle h, TagType t, uint8_t words, uint8_t *count,
                                               TagRecord *r) {
    return fake::detail::Identify("IdentifySingleTagVarEx", {h, t, words}, count, r);
}
ReaderStatus READER_API IdentifyMultipleTagVarEx(ReaderHandle h, TagType t, uint8_t words, uint8_t *count,
                                                 TagRecord *r) {
    return fake::detail::Identify("IdentifyMultipleTagVarEx", {h, t, words}, count, r);
}

ReaderStatus READER_API GetParameter(ReaderHandle h, uint32_t address, uint8_t length, uint8_t *buffer) {
    fake::detail::Log("GetParameter", {h, address, length});
    Answer a = fake::detail::Next("GetParameter");
    // Copies no more than the length the caller asked for.
    fake::detail::CopyOut(a, buffer, length);
    return a.status;
}

ReaderStatus READER_API SetParameter(ReaderHandle h, uint32_t address, uint8_t length, const uint8_t *buffer) {
    auto &c = fake::detail::Log("SetParameter", {h, address, length});
    if (buffer) c.data.assign(buffer, buffer + length);
    return fake::detail::Next("SetParameter").status;
}

ReaderStatus READER_API Gen2ReadTagWithEpc(ReaderHandle h, uint32_t password, MemoryBank bank, uint8_t address,
                                           uint8_t count, uint8_t *data, uint8_t tail1, uint8_t tail0,
                                           uint8_t *scratch) {
    fake::detail::Log("Gen2ReadTagWithEpc", {h, password, bank, address, count, tail1, tail0, scratch != nullptr});
    Answer a = fake::detail::Next("Gen2ReadTagWithEpc");
    // Copies up to READER_GEN2_READ_BYTES, whatever count of words was requested.
    fake::detail::CopyOut(a, data, READER_GEN2_READ_BYTES);
    return a.status;
}

ReaderStatus READER_API Gen2WriteTagWithEpc(ReaderHandle h, uint32_t password, MemoryBank bank, uint8_t address,
                                            uint8_t count, const uint8_t *data, uint8_t tail1, uint8_t tail0,
                                            uint8_t *scratch) {
    auto &c = fake::detail::Log("Gen2WriteTagWithEpc",
                           {h, password, bank, address, count, tail1, tail0, scratch != nullptr});
    // count is in 16-bit words, so 3 words record 6 bytes. The widening to size_t comes before the
    // multiply.
    if (data) c.data.assign(data, data + size_t(count) * 2);
    return fake::detail::Next("Gen2WriteTagWithEpc").status;
}

ReaderStatus READER_API Gen2TagContentList(ReaderHandle h, ContentListRecord *record) {
    auto &c = fake::detail::Log("Gen2TagContentList", {h});
    // Records the record's first four bytes as handed in, before CopyOut overwrites them.
    if (record) c.data.assign(reinterpret_cast<uint8_t *>(record), reinterpret_cast<uint8_t *>(record) + 4);
    Answer a = fake::detail::Next("Gen2TagContentList");
    fake::detail::CopyOut(a, record, sizeof(ContentListRecord));
    return a.status;
}

ReaderStatus READER_API InitGen2Tag(ReaderHandle h, uint8_t words) { return fake::detail::Simple("InitGen2Tag", {h, words}); }

}  // extern "C"
