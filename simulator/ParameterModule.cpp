#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "Modules.h"
#include "ParameterMemory.h"
#include "Payloads.h"
#include "Protocol.h"

namespace sim {

namespace {

struct Setting {
    uint32_t address;
    std::vector<uint8_t> value;
};

ParameterBytes BuildFactory() {
    // The values the configurator's pages show before their first query.
    const Setting settings[] = {
        {3, {2}},                                // client mode off
        {4, {0}},                                // DHCP off
        {6, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}}, // MAC address
        {12, {192, 168, 1, 190}},                // IP address
        {16, {255, 255, 255, 0}},                // subnet mask
        {20, {192, 168, 1, 1}},                  // gateway
        {24, {0x0F, 0xA1}},                      // port 4001
        {26, {192, 168, 1, 100}},                // client mode server
        {30, {0x27, 0x10}},                      // client mode port 10000
        {64, {0}},                               // HEX output
        {65, {0x08}},                            // tag ID window: start 0, 8 bytes
        {66, {4}},                               // Gen2 TID length, words
        {68, {0}},                               // real-time output
        {69, {0x00, 20}},                        // output interval 20 s
        {71, {0x60}},                            // frame: reader number and tag ID
        {72, {0xFF, 0xFF, 0xFF, 0xFF}},          // no preamble code
        {76, {0xFF, 0xFF, 0xFF, 0xFF}},          // no end code
        {80, {0x17, 0x70}},                      // start frequency 920.00 MHz (92000 - 86000)
        {82, {20}},                              // channel spacing 200 kHz
        {83, {20}},                              // 20 channels
        {84, {0xFF, 0xFF}},                      // off-line record interval 65535 s
        {87, {0}},                               // off-line function off
        {98, {0}},                               // supported protocols
        {100, {1}},                              // reader number: station 1, one the programs can choose
        {101, {0}},                              // buzzer off
        {128, {1}},                              // master-slave mode
        {129, {10}},                             // timer interval 100 ms
        {130, {0}},                              // output ports
        {131, {0}},                              // 9600 bps
        {132, {1}},                              // Wiegand 26
        {133, {0}},                              // no ack transfer
        {134, {0}},                              // passive
        {135, {1}},                              // Wiegand 26
        {136, {8}},                              // pulse width 80 us
        {137, {12}},                             // pulse period 1.2 ms
        {139, {10}},                             // Wiegand interval 1000 ms
        {140, {1}},                              // ID buffered
        {141, {1}},                              // ID pre-compare on
        {142, {0}},                              // synchronised by the host
        {145, {0}},                              // triggers off
        {146, {10}},                             // trigger delay-off 10 s
        {147, {1}},                              // flush time on
        {148, {0x00, 8}},                        // flush time 8 s
        {150, {1}},                              // single tag
        {153, {0}},                              // work antennas
        {154, {0}},                              // antenna checks
        {155, {20}},                             // relay 1 delay
        {156, {20}},                             // relay 2 delay
        {160, {0}},                              // frequency hopping
        {161, {30}},                             // hop interval 300 ms
        {162, {0xFF, 0xFF, 0x0F, 0, 0, 0, 0}},   // hop over the 20 channels
        {178, {0}},                              // ID feature match off
        {179, {6}},                              // feature length
        {186, {10}},                             // ID match check interval
        {187, {0}},                              // ID match off
        {188, {0}},                              // relays auto on
        {189, {0}},                              // relays auto off
        {190, {20}},                             // relay 3 delay
        {191, {20}},                             // relay 4 delay
        {192, {15}},                             // channel 1 power 30 dBm
        {208, {15}},                             // channel 2 power
        {224, {15}},                             // channel 3 power
        {240, {15}},                             // channel 4 power
    };
    ParameterBytes b{};
    for (const auto &s : settings) std::copy(s.value.begin(), s.value.end(), b.begin() + s.address);
    return b;
}

bool WriteAll(int fd, const uint8_t *p, size_t n) {
    while (n) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += w;
        n -= size_t(w);
    }
    return true;
}

constexpr const char *kTempSuffix = ".tmp-";

std::string Folder(const std::string &path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// A kill between mkstemp and rename leaves a temporary file behind; the next start sweeps it away.
void RemoveStaleTemporaries(const std::string &path) {
    const std::string folder = Folder(path);
    const std::string prefix = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1) + kTempSuffix;
    DIR *dir = ::opendir(folder.c_str());
    if (!dir) return;
    while (const dirent *e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0)
            ::unlink((folder + "/" + name).c_str());
    }
    ::closedir(dir);
}

}  // namespace

const ParameterBytes &FactoryParameters() {
    static const ParameterBytes factory = BuildFactory();
    return factory;
}

std::string SymlinkTarget(const std::string &path) {
    std::string at = path;
    for (int step = 0; step < 40; ++step) {
        struct stat st {};
        if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return at;
        char target[4096];
        const ssize_t n = ::readlink(at.c_str(), target, sizeof target - 1);
        if (n <= 0) return at;
        const std::string next(target, size_t(n));
        at = next[0] == '/' ? next : Folder(at) + "/" + next;
    }
    return path;
}

bool SaveFileAtomically(const std::string &path, std::span<const uint8_t> bytes) {
    const std::string target = SymlinkTarget(path);
    struct stat old {};
    const bool existed = ::stat(target.c_str(), &old) == 0;
    std::string tmp = target + kTempSuffix + "XXXXXX";
    const int fd = ::mkstemp(tmp.data());
    if (fd < 0) return false;
    mode_t mode = 0;
    if (existed) {
        mode = old.st_mode & 07777;
        // Keep the owner where we may (as root, say); elsewhere the file is ours anyway.
        if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) [[maybe_unused]] int r = ::fchown(fd, old.st_uid, old.st_gid);
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    bool ok = ::fchmod(fd, mode) == 0 && WriteAll(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (ok) ok = ::rename(tmp.c_str(), target.c_str()) == 0;
    if (!ok) {
        const int err = errno;
        ::unlink(tmp.c_str());
        errno = err;
        return false;
    }
    // The rename itself must reach the disk, or a crash could bring back the old file name.
    const int dir = ::open(Folder(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

ParameterModule::ParameterModule(ReaderModel &model)
    : model_(model), stateFile_(model.options().stateFile), memory_(FactoryParameters()) {
    if (!stateFile_.empty()) Load();
    model_.SetPendingBaudCode(serialRate_);

    model.Register(proto::kCmdGetParameter, [this](std::span<const uint8_t> req) -> Reply {
        if (req.size() != payload::kParamHead) return {proto::kDevBadRequest, {}};
        const uint32_t address = payload::GetU32(req.data());
        const uint8_t length = req[4];
        if (!InRange(address, length)) return {proto::kDevMemoryRange, {}};
        return {proto::kDevOk, std::vector<uint8_t>(memory_.begin() + address, memory_.begin() + address + length)};
    });
    model.Register(proto::kCmdSetParameter, [this](std::span<const uint8_t> req) -> Reply {
        if (req.size() < payload::kParamHead || req.size() != payload::kParamHead + req[4])
            return {proto::kDevBadRequest, {}};
        const uint32_t address = payload::GetU32(req.data());
        if (!InRange(address, req[4])) return {proto::kDevMemoryRange, {}};
        if (!Write(address, req.subspan(payload::kParamHead))) return {proto::kDevBusy, {}};
        return {proto::kDevOk, {}};
    });
}

void ParameterModule::Load() {
    const std::string where = "state file " + stateFile_ + ": ";
    RemoveStaleTemporaries(SymlinkTarget(stateFile_));
    // Non-blocking, so that a FIFO cannot hold the start; only a regular file is read at all.
    const int fd = ::open(stateFile_.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return;  // a first start: factory values until the first write
        throw std::runtime_error(where + std::strerror(errno));
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int err = errno;
        ::close(fd);
        throw std::runtime_error(where + std::strerror(err));
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        throw std::runtime_error(where + (S_ISDIR(st.st_mode) ? "is a directory" : "is not a regular file") +
                                 ", not a state file");
    }
    if (st.st_size != off_t(kStateBytes) && st.st_size != off_t(kParameterBytes)) {
        ::close(fd);
        throw std::runtime_error(where + "holds " + std::to_string(st.st_size) + " bytes, not " +
                                 std::to_string(kStateBytes) + " (256 of memory and the serial rate code)");
    }
    uint8_t data[kStateBytes] = {};
    size_t got = 0;
    const size_t want = size_t(st.st_size);
    while (got < want) {
        const ssize_t n = ::read(fd, data + got, want - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += size_t(n);
    }
    ::close(fd);
    if (got != want) throw std::runtime_error(where + "cannot be read whole");
    if (want == kStateBytes && data[kParameterBytes] > ReaderModel::kMaxBaudCode)
        throw std::runtime_error(where + "serial rate code " + std::to_string(data[kParameterBytes]) +
                                 " is not one of 0 to 4");
    std::memcpy(memory_.data(), data, kParameterBytes);
    serialRate_ = want == kStateBytes ? data[kParameterBytes] : 0;
}

void ParameterModule::Boot() { model_.SetReaderNumber(memory_[para::kReaderNumber]); }

bool ParameterModule::InRange(uint32_t address, size_t length) {
    return length > 0 && address < kParameterBytes && length <= kParameterBytes - address;
}

bool ParameterModule::Write(uint32_t address, std::span<const uint8_t> bytes) {
    if (!InRange(address, bytes.size())) return false;
    ParameterBytes next = memory_;
    std::copy(bytes.begin(), bytes.end(), next.begin() + address);
    if (!Save(next, serialRate_)) return false;
    memory_ = next;
    return true;
}

bool ParameterModule::SetSerialRateCode(uint8_t code) {
    if (code > ReaderModel::kMaxBaudCode || !Save(memory_, code)) return false;
    serialRate_ = code;
    model_.SetPendingBaudCode(code);
    return true;
}

bool ParameterModule::Save(const ParameterBytes &bytes, uint8_t serialRate) const {
    if (stateFile_.empty()) return true;
    uint8_t data[kStateBytes];
    std::memcpy(data, bytes.data(), kParameterBytes);
    data[kParameterBytes] = serialRate;
    if (SaveFileAtomically(stateFile_, data)) return true;
    std::fprintf(stderr, "reader-sim: state file %s could not be written: %s\n", stateFile_.c_str(),
                 std::strerror(errno));
    return false;
}

std::unique_ptr<Module> MakeParameterModule(ReaderModel &model) { return std::make_unique<ParameterModule>(model); }

}  // namespace sim
