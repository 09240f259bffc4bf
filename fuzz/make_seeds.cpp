// Writes the seed corpora of the fuzz targets: a valid request of every command (fuzz-request), and
// the simulated reader's reply to it (fuzz-reply), in each target's input form.
//   build-fuzz/bin/make-fuzz-seeds fuzz/corpus
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Protocol.h"
#include "Reader.h"
#include "ReaderModel.h"
#include "Server.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct Seed {
    const char *name;
    uint8_t command;
    Bytes request;
    Bytes asked;  // what fuzz-reply's decoders are told the request asked (see fuzz_reply.cpp)
};

// Each seed runs in this order against one model, so later seeds see what earlier ones left:
// set-clock comes after get-clock to reuse its time, and the download part and end come after the
// begin to reuse its token. The part carries two records with 12-byte IDs, the ID length the
// begin's first byte announces.
const Seed kSeeds[] = {
    {"link-test", proto::kCmdLinkTest, {}, {}},
    {"firmware-version", proto::kCmdFirmwareVersion, {}, {}},
    {"set-baud-rate", proto::kCmdSetBaudRate, {0}, {}},
    {"identify-single-epc", proto::kCmdIdentifySingle, {TAG_GEN2_EPC}, {}},
    {"identify-multiple-epc", proto::kCmdIdentifyMultiple, {TAG_GEN2_EPC}, {}},
    {"identify-multiple-iso", proto::kCmdIdentifyMultiple, {TAG_ISO18000_6B}, {}},
    {"identify-multiple-tid", proto::kCmdIdentifyMultiple, {TAG_GEN2_TID}, {}},
    {"identify-single-var", proto::kCmdIdentifySingleVar, {TAG_GEN2_EPC, 6}, {}},
    {"identify-multiple-var", proto::kCmdIdentifyMultipleVar, {TAG_GEN2_TID, 4}, {}},
    {"get-parameter", proto::kCmdGetParameter, {0, 0, 0, 129, 1}, {1}},
    {"get-parameter-wide", proto::kCmdGetParameter, {0, 0, 0, 12, 4}, {4}},
    {"set-parameter", proto::kCmdSetParameter, {0, 0, 0, 129, 1, 20}, {}},
    {"gen2-read", proto::kCmdGen2Read, {0, 0, 0, 0, 3, 0, 4}, {4}},
    {"gen2-write", proto::kCmdGen2Write, {0, 0, 0, 0, 3, 0, 1, 0xAB, 0xCD}, {}},
    {"gen2-content-list", proto::kCmdGen2ContentList, {7, 6, 6, 8}, {7, 6, 6, 8}},
    {"gen2-init-epc-length", proto::kCmdGen2InitEpcLength, {6}, {}},
    {"set-access-password", proto::kCmdGen2SetAccessPassword, {0, 0, 0, 0, 0x12, 0x34, 0x56, 0x78}, {}},
    {"get-access-password", proto::kCmdGen2GetAccessPassword, {0x12, 0x34, 0x56, 0x78}, {}},
    {"set-kill-password", proto::kCmdGen2SetKillPassword, {0x12, 0x34, 0x56, 0x78, 0, 0, 0, 9}, {}},
    {"get-kill-password", proto::kCmdGen2GetKillPassword, {0x12, 0x34, 0x56, 0x78}, {}},
    {"change-eas", proto::kCmdGen2ChangeEas, {0x12, 0x34, 0x56, 0x78, 1}, {}},
    {"eas-alarm", proto::kCmdGen2EasAlarm, {}, {}},
    {"lock", proto::kCmdGen2Lock, {0x12, 0x34, 0x56, 0x78, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0}, {}},
    {"kill", proto::kCmdGen2Kill, {0, 0, 0, 9}, {}},
    {"iso-read", proto::kCmdIsoRead, {0, 0, 0, 0, 0, 16}, {0, 16}},
    {"iso-write", proto::kCmdIsoWrite, {0, 0, 0, 20, 2, 0xAB, 0xCD}, {}},
    {"iso-lock", proto::kCmdIsoLock, {0, 0, 0, 30, 0, 0, 0, 11}, {}},
    {"set-off-line-mode", proto::kCmdSetOffLineEnable, {1}, {}},
    {"read-off-line", proto::kCmdReadOffLine, {0, 0, 0, 0, 100}, {}},
    {"forget-off-line", proto::kCmdForgetOffLine, {0, 0, 0, 1}, {}},
    {"set-relays", proto::kCmdSetRelays, {0x0F, 0x05}, {}},
    {"get-relays", proto::kCmdGetRelays, {}, {}},
    {"get-clock", proto::kCmdGetClock, {}, {}},
    {"set-clock", proto::kCmdSetClock, {}, {}},  // the time the clock just gave
    {"identify-one", proto::kCmdIdentifyOne, {TAG_GEN2_EPC}, {}},
    {"idm-download-begin", proto::kCmdIdmDownloadBegin, {12, 0, 2}, {}},
    {"idm-download-part", proto::kCmdIdmDownloadPart,  // token filled in from the begin's reply
     {0, 0, 0, 0, TAG_GEN2_EPC, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, TAG_GEN2_EPC, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13},
     {}},
    {"idm-download-end", proto::kCmdIdmDownloadEnd, {0, 0, 0, 2}, {}},
    {"idm-upload-page", proto::kCmdIdmUploadPage, {0, 0, 0, 100}, {0, 0, 0, 100}},
    {"reset", proto::kCmdReset, {}, {}},
};

// Writes the bytes verbatim in binary mode, creating the file or replacing any file already at
// that path.
void Write(const std::filesystem::path &path, const Bytes &bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
}

}  // namespace

// Takes exactly one argument, the corpus folder; returns 2 on a usage error and 1 if any request
// or reply fails to encode.
int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-fuzz-seeds CORPUS-FOLDER\n");
        return 2;
    }
    const std::filesystem::path root = argv[1];
    std::filesystem::create_directories(root / "request");
    std::filesystem::create_directories(root / "reply");
    // One model serves every seed, so state carries from seed to seed, such as the clock time and
    // the download token.
    sim::ReaderModel model{sim::Options{}};
    // The leading 0x00 is even, so fuzz-request serves the rest of this stream as raw link bytes.
    Bytes all{0x00};  // every request in one stream, as the raw form of fuzz-request
    uint8_t sequence = 0;
    // Until the begin replies, the token stays two zero bytes; the clock stays empty until
    // get-clock replies.
    Bytes clock, token(2, 0);
    Bytes download;  // begin, part and end in one framed input
    // Each seed is copied, so the clock and token patches below never change kSeeds.
    for (Seed s : kSeeds) {
        ++sequence;
        if (s.command == proto::kCmdSetClock) s.request = clock;
        // Both part and end requests start with a two-byte token, so the copy stays inside their
        // payloads. The raw forms need the real token because fuzz-request does not patch unframed
        // bytes.
        if (s.command == proto::kCmdIdmDownloadPart || s.command == proto::kCmdIdmDownloadEnd)
            std::copy(token.begin(), token.end(), s.request.begin());
        Bytes frame;
        if (!proto::Encode(proto::kAnyStation, sequence, s.command, s.request, frame)) return 1;
        // fuzz-request: an even first byte sends the bytes as they are; an odd one frames
        // (station, command, length, payload) records itself.
        Bytes raw{0x00};
        raw.insert(raw.end(), frame.begin(), frame.end());
        Write(root / "request" / (std::string(s.name) + ".raw"), raw);
        // The odd 0x01 selects the framed form, and the odd station byte 0x01 maps to kAnyStation.
        // The length fits in one byte because every seed's request here is short.
        Bytes framed{0x01, 0x01, s.command, uint8_t(s.request.size())};
        framed.insert(framed.end(), s.request.begin(), s.request.end());
        // Framed, a download part or end carries token 0: fuzz-request puts in the last begin's.
        if (s.command == proto::kCmdIdmDownloadPart || s.command == proto::kCmdIdmDownloadEnd) framed[4] = framed[5] = 0;
        Write(root / "request" / (std::string(s.name) + ".framed"), framed);
        if (s.command == proto::kCmdIdmDownloadBegin || s.command == proto::kCmdIdmDownloadPart ||
            s.command == proto::kCmdIdmDownloadEnd) {
            // Only the begin keeps the leading 0x01 mode byte; the part and end drop it. The
            // result is one mode byte followed by three records.
            download.insert(download.end(), framed.begin() + (s.command == proto::kCmdIdmDownloadBegin ? 0 : 1),
                            framed.end());
            if (s.command == proto::kCmdIdmDownloadEnd) Write(root / "request" / "download.framed", download);
        }
        all.insert(all.end(), frame.begin(), frame.end());

        // fuzz-reply: command, station, sequence, four bytes asked, then the reader's reply.
        const sim::Reply reply = model.Handle(s.command, s.request);
        // A non-OK status is only reported; the seed is still written.
        if (reply.status != proto::kDevOk) std::fprintf(stderr, "%s: device status %u\n", s.name, unsigned(reply.status));
        if (s.command == proto::kCmdGetClock) clock = reply.data;
        if (s.command == proto::kCmdIdmDownloadBegin && reply.data.size() >= 2) token.assign(reply.data.begin(), reply.data.begin() + 2);
        Bytes out{s.command, proto::kAnyStation, sequence};
        Bytes asked = s.asked;
        // The asked bytes are padded with zeros to four, so get-parameter's {1} becomes {1, 0, 0,
        // 0}.
        asked.resize(4, 0);
        out.insert(out.end(), asked.begin(), asked.end());
        Bytes replyFrame;
        if (!sim::EncodeReply(model.ReaderNumber(), sequence, s.command, reply, replyFrame)) return 1;
        out.insert(out.end(), replyFrame.begin(), replyFrame.end());
        Write(root / "reply" / (std::string(s.name) + ".reply"), out);
        // The same reply behind a stray start byte.
        out.insert(out.begin() + 7, proto::kStartByte);
        Write(root / "reply" / (std::string(s.name) + ".stray"), out);
        // After the reset seed, the model is rebooted the same way fuzz-request's Serve does.
        if (model.TakeResetRequest()) model.Reboot();
    }
    Write(root / "request" / "all-commands.raw", all);
    std::printf("%zu commands written to %s\n", std::size(kSeeds), root.c_str());
    return 0;
}
