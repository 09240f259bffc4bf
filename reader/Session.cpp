// The handle table, the selected station, the exchange and the trace.
#include "Session.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>

#include "LinkTable.h"

namespace rdr {

namespace {

constexpr int kDefaultTimeoutMs = 2000;
constexpr int kMaxTimeoutMs = 600000;

// One lock for the table and the links: calls from several threads take turns.
std::recursive_mutex gLock;
std::map<ReaderHandle, std::unique_ptr<Link>> gLinks;
ReaderHandle gLastHandle = 0;
uint8_t gStation = proto::kAnyStation;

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

bool Tracing() {
    const char *t = std::getenv("READER_TRACE");
    return t && t[0] == '1' && t[1] == '\0';
}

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

ReaderHandle AddLink(std::unique_ptr<Link> link) {
    std::lock_guard<std::recursive_mutex> lock(gLock);
    ReaderHandle h = ++gLastHandle;
    if (h == 0) h = ++gLastHandle;  // after four billion opens: still never 0
    gLinks[h] = std::move(link);
    return h;
}

bool RemoveLink(ReaderHandle handle) {
    std::lock_guard<std::recursive_mutex> lock(gLock);
    return gLinks.erase(handle) > 0;
}

bool HasLink(ReaderHandle handle) {
    std::lock_guard<std::recursive_mutex> lock(gLock);
    return gLinks.count(handle) > 0;
}

void SetStation(uint8_t station) {
    std::lock_guard<std::recursive_mutex> lock(gLock);
    gStation = station;
}

uint8_t Station() {
    std::lock_guard<std::recursive_mutex> lock(gLock);
    return gStation;
}

ReaderStatus Exchange(ReaderHandle handle, uint8_t command, std::span<const uint8_t> request,
                      const ReplyDecoder &decode) {
    const char *name = proto::CommandName(command);
    // Held until the decode is done: the reply lives in the link's buffer, which the next exchange
    // (from another thread, say) overwrites and CloseReader frees.
    std::lock_guard<std::recursive_mutex> lock(gLock);
    auto it = gLinks.find(handle);
    if (it == gLinks.end()) {
        char why[64];
        std::snprintf(why, sizeof why, "no open link with handle %u", unsigned(handle));
        return Fail(READER_ERR_HANDLE, name, why);
    }
    Link &link = *it->second;
    const bool tracing = Tracing();
    const int64_t start = tracing ? NowMs() : 0;
    uint8_t device = 0;
    const char *why = "";
    std::span<const uint8_t> reply;
    const ReaderStatus status = link.Exchange(gStation, command, request, TimeoutMs(), reply, device, why);
    if (status != READER_OK) {
        if (tracing)
            Trace("#%u %s: station %u, %zu bytes sent: failed (status %u) after %lld ms: %s", unsigned(handle), name,
                  unsigned(gStation), request.size(), unsigned(status), static_cast<long long>(NowMs() - start), why);
        return status;
    }
    if (device != proto::kDevOk) {
        if (tracing)
            Trace("#%u %s: station %u, %zu bytes sent: the reader answered error 0x%02X (%s)", unsigned(handle), name,
                  unsigned(gStation), request.size(), unsigned(device), DeviceStatusText(device));
        return static_cast<ReaderStatus>(READER_ERR_DEVICE | device);
    }
    if (tracing)
        Trace("#%u %s: station %u, %zu bytes sent: ok, %zu bytes back in %lld ms", unsigned(handle), name,
              unsigned(gStation), request.size(), reply.size(), static_cast<long long>(NowMs() - start));
    return decode(reply);
}

}  // namespace rdr
