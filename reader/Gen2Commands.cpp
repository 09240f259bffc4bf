// Gen2 memory: word reads and writes on the tag the reader singles out, the content list and the
// EPC length. The call tail (two bytes and a scratch area) carries nothing on our wire: the
// scratch area is never read or written.
#include <array>
#include <cstdint>
#include <cstring>

#include "Payloads.h"
#include "Protocol.h"
#include "Session.h"

namespace {

// Writes the seven-byte head shared by reads and writes: a 4-byte password, then the bank, the
// word address and the word count.
void PutGen2Head(uint8_t *out, uint32_t password, MemoryBank bank, uint8_t wordAddress, uint8_t wordCount) {
    payload::PutU32(out, password);
    out[4] = bank;
    out[5] = wordAddress;
    out[6] = wordCount;
}

}  // namespace

extern "C" {

// The three trailing unnamed parameters are ignored. The words read land in data, and the decoder
// checks the reply's size against wordCount.
READER_EXPORT ReaderStatus READER_API Gen2ReadTagWithEpc(ReaderHandle handle, uint32_t password, MemoryBank bank,
                                                         uint8_t wordAddress, uint8_t wordCount, uint8_t *data,
                                                         uint8_t, uint8_t, uint8_t *) {
    if (!data) return rdr::Fail(READER_ERR_ARGUMENT, "Gen2ReadTagWithEpc", "null data buffer");
    // The caller's buffer holds 64 words; refuse before the reader does any work.
    if (wordCount > payload::kMaxReadWords)
        return rdr::Fail(READER_ERR_ARGUMENT, "Gen2ReadTagWithEpc", "more than 64 words asked for");
    uint8_t request[payload::kGen2Head];
    PutGen2Head(request, password, bank, wordAddress, wordCount);
    // rdr::Exchange sends the request and passes the reply payload to the lambda. Any decoder
    // failure goes through rdr::Checked together with this call's message.
    return rdr::Exchange(handle, proto::kCmdGen2Read, request, [&](std::span<const uint8_t> reply) {
        const ReaderStatus d = payload::DecodeGen2Read(reply, wordCount, data);
        return rdr::Checked(d, "Gen2ReadTagWithEpc", "reply size differs from the words asked for");
    });
}

// data may be null only when wordCount is 0; the three trailing parameters are ignored.
READER_EXPORT ReaderStatus READER_API Gen2WriteTagWithEpc(ReaderHandle handle, uint32_t password, MemoryBank bank,
                                                          uint8_t wordAddress, uint8_t wordCount,
                                                          const uint8_t *data, uint8_t, uint8_t, uint8_t *) {
    if (!data && wordCount) return rdr::Fail(READER_ERR_ARGUMENT, "Gen2WriteTagWithEpc", "null data");
    // The array is sized for the largest wordCount, 255 words, so no length check is needed before
    // the copy. Only the head plus the words actually given are sent.
    std::array<uint8_t, payload::kGen2Head + 2 * 255> request;
    PutGen2Head(request.data(), password, bank, wordAddress, wordCount);
    // For example, a wordCount of 3 gives 6 data bytes after the head.
    const size_t bytes = size_t(wordCount) * 2;
    if (bytes) std::memcpy(request.data() + payload::kGen2Head, data, bytes);
    return rdr::ExchangeNoData("Gen2WriteTagWithEpc", handle, proto::kCmdGen2Write,
                               std::span(request.data(), payload::kGen2Head + bytes));
}

// The record's four fields form the request and also receive the reply. Unknown area bits, or
// areas asking for more words than they have room for, are refused before anything is sent.
READER_EXPORT ReaderStatus READER_API Gen2TagContentList(ReaderHandle handle, ContentListRecord *record) {
    if (!record) return rdr::Fail(READER_ERR_ARGUMENT, "Gen2TagContentList", "null record");
    const uint8_t request[payload::kContentHead] = {record->flags, record->epcWords, record->tidWords,
                                                    record->userWords};
    if ((request[0] & ~payload::kAreaMask) || !payload::ContentAreasFit(request))
        return rdr::Fail(READER_ERR_ARGUMENT, "Gen2TagContentList", "unknown area or more words than its room");
    return rdr::Exchange(handle, proto::kCmdGen2ContentList, request, [&](std::span<const uint8_t> reply) {
        // The decoder gets the request so that it can refuse a reply listing areas that were never
        // asked for.
        const ReaderStatus d = payload::DecodeContentList(reply, request, record);
        return rdr::Checked(d, "Gen2TagContentList", "content list that the request did not ask for");
    });
}

// Sends the EPC length in words as a single unchecked byte; the reply carries no data.
READER_EXPORT ReaderStatus READER_API InitGen2Tag(ReaderHandle handle, uint8_t epcWords) {
    const uint8_t request[1] = {epcWords};
    return rdr::ExchangeNoData("InitGen2Tag", handle, proto::kCmdGen2InitEpcLength, request);
}

}  // extern "C"
