// The link calls: station choice, open and close, link test, versions, serial rate and reset.
#include <glob.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "LinkTable.h"
#include "Protocol.h"
#include "Session.h"

namespace {

// The library's own version.
constexpr uint8_t kSdkVersion[4] = {1, 0, 0, 1};
// The rate used when READER_BAUD is unset or empty; it applies to both COM ports and USB devices.
constexpr uint32_t kDefaultBaud = 9600;

bool LoopbackOnly() { return rdr::EnvFlag("READER_LOOPBACK_ONLY"); }

// COM1..COM8, or READER_COMn when set.
bool SerialDevice(const char *port, std::string &path) {
    // Only exactly four characters pass, the first three matching "COM" in either case and the
    // last a digit 1 to 8, so a null port, "COM9" or "COM10" all fail here.
    if (!port || std::strlen(port) != 4 || std::toupper(port[0]) != 'C' || std::toupper(port[1]) != 'O' ||
        std::toupper(port[2]) != 'M' || port[3] < '1' || port[3] > '8')
        return false;
    // Each port has its own override; "com3", for example, reads READER_COM3.
    const std::string var = std::string("READER_COM") + port[3];
    const char *over = std::getenv(var.c_str());
    // With no override, or an empty one, the digit counts from zero: COM3 maps to /dev/ttyS2.
    path = over && *over ? std::string(over) : "/dev/ttyS" + std::to_string(port[3] - '1');
    return true;
}

// READER_USB, else the first USB serial device.
bool UsbDevice(std::string &path) {
    // An override is taken as given; OpenSerial later reports it if it is not a serial device.
    if (const char *over = std::getenv("READER_USB"); over && *over) {
        path = over;
        return true;
    }
    // ttyACM devices are searched before ttyUSB ones, and the first path glob returns for a
    // pattern is the one opened.
    for (const char *pattern : {"/dev/ttyACM*", "/dev/ttyUSB*"}) {
        glob_t g{};
        if (glob(pattern, 0, nullptr, &g) == 0 && g.gl_pathc > 0) {
            path = g.gl_pathv[0];
            globfree(&g);
            return true;
        }
        globfree(&g);
    }
    return false;
}

// Fails only when READER_BAUD holds something other than a positive whole number; a rate such as
// 14400 passes here and is rejected later by OpenSerial as unsupported.
bool SerialBaud(uint32_t &baud) {
    const char *v = std::getenv("READER_BAUD");
    baud = kDefaultBaud;
    if (!v || !*v) return true;
    char *end = nullptr;
    const long b = std::strtol(v, &end, 10);
    if (*end != '\0' || b <= 0) return false;
    baud = uint32_t(b);
    return true;
}

// An exchange whose reply carries exactly `size` data bytes, which `out` (if any) receives.
ReaderStatus Ask(const char *call, ReaderHandle handle, uint8_t command, std::span<const uint8_t> request,
                 size_t size, uint8_t *out = nullptr) {
    // The reply length must match exactly: one byte more gives READER_ERR_TOO_LARGE and one fewer
    // READER_ERR_FRAME, so with `size` 0 any payload at all is too large.
    return rdr::Exchange(handle, command, request, [&](std::span<const uint8_t> reply) {
        if (reply.size() > size) return rdr::Fail(READER_ERR_TOO_LARGE, call, "reply too large");
        if (reply.size() < size) return rdr::Fail(READER_ERR_FRAME, call, "reply too short");
        // A null `out` means the reply is only checked, not kept.
        if (out && size) std::memcpy(out, reply.data(), size);
        return ReaderStatus(READER_OK);
    });
}

}  // namespace

extern "C" {

READER_EXPORT ReaderStatus READER_API SelectStation(StationNumber station) {
    rdr::SetStation(station);
    rdr::Trace("SelectStation: station %u", unsigned(station));
    return READER_OK;
}

READER_EXPORT ReaderStatus READER_API OpenReader(ReaderHandle *handle, PortType portType, const char *port) {
    // With no handle pointer there is nowhere to write 0.
    if (!handle) return rdr::Fail(READER_ERR_ARGUMENT, "OpenReader", "no handle pointer");
    *handle = 0;
    std::unique_ptr<rdr::Link> link;
    std::string why;
    ReaderStatus status = READER_OK;
    switch (portType) {
    case PORT_TCPIP:
        status = rdr::Link::OpenTcp(port, rdr::TimeoutMs(), LoopbackOnly(), link, why);
        break;
    case PORT_SERIAL:
    case PORT_USB: {
        std::string path;
        uint32_t baud = 0;
        // USB devices share this path with COM ports: after the path is found, both read
        // READER_BAUD and open through OpenSerial.
        if (portType == PORT_SERIAL && !SerialDevice(port, path)) {
            why = std::string("unknown serial port '") + (port ? port : "(none)") + "' (COM1..COM8)";
            status = READER_ERR_ARGUMENT;
        } else if (portType == PORT_USB && !UsbDevice(path)) {
            why = "no such device: no USB serial device found (READER_USB unset)";
            status = READER_ERR_OPEN;
        } else if (!SerialBaud(baud)) {
            why = "READER_BAUD is not a number";
            status = READER_ERR_ARGUMENT;
        } else {
            status = rdr::Link::OpenSerial(path, baud, link, why);
        }
        break;
    }
    default:
        why = "unknown port type " + std::to_string(portType);
        status = READER_ERR_ARGUMENT;
    }
    if (status != READER_OK) return rdr::Fail(status, "OpenReader", why.c_str());
    // The name is taken before the link is moved into the table, because `link` is empty
    // afterwards.
    const std::string name = link->Name();
    *handle = rdr::AddLink(std::move(link));
    rdr::Trace("OpenReader: %s open as handle %u", name.c_str(), unsigned(*handle));
    return READER_OK;
}

READER_EXPORT ReaderStatus READER_API CloseReader(ReaderHandle handle) {
    // An unknown or already closed handle fails here, since handles are never reused.
    if (!rdr::RemoveLink(handle)) return rdr::Fail(READER_ERR_HANDLE, "CloseReader", "no open link with this handle");
    rdr::Trace("CloseReader: handle %u closed", unsigned(handle));
    return READER_OK;
}

READER_EXPORT ReaderStatus READER_API StopRFwork(ReaderHandle handle) {
    return Ask("StopRFwork", handle, proto::kCmdLinkTest, {}, 0);
}

READER_EXPORT ReaderStatus READER_API GetFirmwareVersion(ReaderHandle handle, VersionRecord *version) {
    if (!version) return rdr::Fail(READER_ERR_ARGUMENT, "GetFirmwareVersion", "no version record");
    // The record is written only when the reply holds exactly four bytes.
    return Ask("GetFirmwareVersion", handle, proto::kCmdFirmwareVersion, {}, 4, version->bytes);
}

READER_EXPORT ReaderStatus READER_API GetSdkVersion(ReaderHandle handle, VersionRecord *version) {
    // No exchange is made; the handle is still checked, so the call fails like the others on a
    // closed handle.
    if (!rdr::HasLink(handle)) return rdr::Fail(READER_ERR_HANDLE, "GetSdkVersion", "no open link with this handle");
    if (!version) return rdr::Fail(READER_ERR_ARGUMENT, "GetSdkVersion", "no version record");
    std::memcpy(version->bytes, kSdkVersion, 4);
    return READER_OK;
}

READER_EXPORT ReaderStatus READER_API SetBaudRate(ReaderHandle handle, BaudCode code) {
    if (!rdr::HasLink(handle)) return rdr::Fail(READER_ERR_HANDLE, "SetBaudRate", "no open link with this handle");
    // Codes 0 to 4 are sent; only the request goes out, and nothing here changes the rate this
    // side of the link uses.
    if (code > 4) return rdr::Fail(READER_ERR_ARGUMENT, "SetBaudRate", "baud code above 4");
    const uint8_t request[1] = {code};
    return Ask("SetBaudRate", handle, proto::kCmdSetBaudRate, request, 0);
}

READER_EXPORT ReaderStatus READER_API ResetReader(ReaderHandle handle) {
    // The reader acknowledges, then restarts and drops the link; the caller closes the handle.
    return Ask("ResetReader", handle, proto::kCmdReset, {}, 0);
}

}  // extern "C"
