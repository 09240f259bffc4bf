// The handle table, the selected station, the exchange and the trace.
#include "Session.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "LinkTable.h"

namespace rdr {

namespace {
std::atomic<size_t> gLiveHandles{0};
}  // namespace

// One open handle: its link and what it keeps between calls. Freed when the handle is closed
// and the last call on it has let go.
struct HandleEntry {
    explicit HandleEntry(std::unique_ptr<Link> l) : link(std::move(l)) { gLiveHandles.fetch_add(1); }
    ~HandleEntry() { gLiveHandles.fetch_sub(1); }

    std::recursive_mutex lock;
    std::unique_ptr<Link> link;  // null once closed
    UploadCursor upload;
};

namespace {

constexpr int kDefaultTimeoutMs = 2000;
constexpr int kMaxTimeoutMs = 600000;

// The table has a lock of its own, held only to look a handle up; each handle has its own lock,
// held for a whole call, so that a reader that stalls holds up only the calls on its own handle.
std::mutex gTableLock;
std::map<ReaderHandle, std::shared_ptr<HandleEntry>> gLinks;
ReaderHandle gLastHandle = 0;
std::atomic<uint8_t> gStation{proto::kAnyStation};

// The handles this thread holds now, innermost last: an exchange inside a hold takes the same
// entry again, even once CloseReader has taken the handle out of the table and waits for it.
thread_local std::vector<std::pair<ReaderHandle, std::shared_ptr<HandleEntry>>> tHeld;

const char *DeviceStatusText(uint8_t status) {
    switch (status) {
    case proto::kDevUnknownCommand: return "unknown command";
    case proto::kDevBadRequest: return "bad request";
    case proto::kDevNoTag: return "no tag in the field";
    case proto::kDevMemoryRange: return "address outside the memory";
    case proto::kDevAccessDenied: return "access denied";
    case proto::kDevBusy: return "reader busy";
    case proto::kDevReplyTooLarge: return "answer too large for one frame";
    default: return "error";
    }
}

}  // namespace

bool EnvFlag(const char *name) {
    const char *v = std::getenv(name);
    return v && *v && std::strcmp(v, "0") != 0;
}

bool Tracing() { return EnvFlag("READER_TRACE"); }

int TimeoutMs() {
    const char *t = std::getenv("READER_TIMEOUT_MS");
    if (!t || !*t) return kDefaultTimeoutMs;
    char *end = nullptr;
    const long v = std::strtol(t, &end, 10);
    if (*end != '\0' || v <= 0) return kDefaultTimeoutMs;
    return v > kMaxTimeoutMs ? kMaxTimeoutMs : int(v);
}

void Trace(const char *fmt, ...) {
    if (!Tracing()) return;
    char line[512];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(line, sizeof line, fmt, ap);
    va_end(ap);
    std::fprintf(stderr, "reader: %s\n", line);
}

ReaderStatus Fail(ReaderStatus status, const char *call, const char *why) {
    Trace("%s failed (status %u): %s", call, unsigned(status), why);
    return status;
}

size_t LiveHandles() { return gLiveHandles.load(); }

ReaderHandle AddLink(std::unique_ptr<Link> link) {
    auto entry = std::make_shared<HandleEntry>(std::move(link));
    std::lock_guard<std::mutex> lock(gTableLock);
    ReaderHandle h = ++gLastHandle;
    if (h == 0) h = ++gLastHandle;  // after four billion opens: still never 0
    gLinks[h] = std::move(entry);
    return h;
}

bool RemoveLink(ReaderHandle handle) {
    std::shared_ptr<HandleEntry> entry;
    {
        std::lock_guard<std::mutex> lock(gTableLock);
        auto it = gLinks.find(handle);
        if (it == gLinks.end()) return false;
        entry = std::move(it->second);
        gLinks.erase(it);
    }
    // A call in progress on this handle still uses the link and its buffer: wait for it. Calls that
    // wait behind it find the handle closed.
    std::lock_guard<std::recursive_mutex> hold(entry->lock);
    entry->link.reset();
    entry->upload = UploadCursor{};
    return true;
}

bool HasLink(ReaderHandle handle) {
    std::lock_guard<std::mutex> lock(gTableLock);
    return gLinks.count(handle) > 0;
}

void SetStation(uint8_t station) { gStation.store(station); }

uint8_t Station() { return gStation.load(); }

Hold::Hold(ReaderHandle handle) : handle_(handle) {
    for (auto it = tHeld.rbegin(); it != tHeld.rend(); ++it)
        if (it->first == handle) {
            entry_ = it->second;
            break;
        }
    if (!entry_) {
        std::lock_guard<std::mutex> lock(gTableLock);
        auto it = gLinks.find(handle);
        if (it == gLinks.end()) return;
        entry_ = it->second;
    }
    entry_->lock.lock();
    tHeld.emplace_back(handle, entry_);
}

Hold::~Hold() {
    if (!entry_) return;
    for (auto it = tHeld.end(); it != tHeld.begin();) {
        --it;
        if (it->first == handle_ && it->second == entry_) {
            tHeld.erase(it);
            break;
        }
    }
    entry_->lock.unlock();
}

Hold::operator bool() const { return entry_ && entry_->link; }

UploadCursor &Hold::Upload() { return entry_->upload; }

ReaderStatus Hold::Reconnect(const char *call) {
    if (!*this) return Fail(READER_ERR_HANDLE, call, "no open link");
    std::string why;
    const ReaderStatus s = entry_->link->Reconnect(TimeoutMs(), why);
    if (s != READER_OK) return Fail(s, call, why.c_str());
    Trace("#%u %s: connected anew to %s", unsigned(handle_), call, entry_->link->Name().c_str());
    return READER_OK;
}

ReaderStatus Exchange(ReaderHandle handle, uint8_t command, std::span<const uint8_t> request,
                      const ReplyDecoder &decode) {
    const char *name = proto::CommandName(command);
    // Held until the decode is done: the reply lives in the link's buffer, which the next exchange
    // (from another thread, say) overwrites and CloseReader frees.
    const Hold hold(handle);
    if (!hold) {
        char why[64];
        std::snprintf(why, sizeof why, "no open link with handle %u", unsigned(handle));
        return Fail(READER_ERR_HANDLE, name, why);
    }
    Link &link = *hold.entry_->link;
    const uint8_t station = Station();
    const bool tracing = Tracing();
    const int64_t start = tracing ? NowMs() : 0;
    uint8_t device = 0;
    const char *why = "";
    std::span<const uint8_t> reply;
    const ReaderStatus status = link.Exchange(station, command, request, TimeoutMs(), reply, device, why);
    if (status != READER_OK) {
        if (tracing)
            Trace("#%u %s: station %u, %zu bytes sent: failed (status %u) after %lld ms: %s", unsigned(handle), name,
                  unsigned(station), request.size(), unsigned(status), static_cast<long long>(NowMs() - start), why);
        return status;
    }
    if (device != proto::kDevOk) {
        if (tracing)
            Trace("#%u %s: station %u, %zu bytes sent: the reader answered error 0x%02X (%s)", unsigned(handle), name,
                  unsigned(station), request.size(), unsigned(device), DeviceStatusText(device));
        return static_cast<ReaderStatus>(READER_ERR_DEVICE | device);
    }
    if (tracing)
        Trace("#%u %s: station %u, %zu bytes sent: ok, %zu bytes back in %lld ms", unsigned(handle), name,
              unsigned(station), request.size(), reply.size(), static_cast<long long>(NowMs() - start));
    return decode(reply);
}

}  // namespace rdr
