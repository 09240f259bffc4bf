// Placeholder until Gen2 memory lands.
#include "Session.h"
extern "C" {
READER_EXPORT ReaderStatus READER_API Gen2ReadTagWithEpc(ReaderHandle, uint32_t, MemoryBank, uint8_t, uint8_t, uint8_t *, uint8_t, uint8_t, uint8_t *) { return READER_ERR_HANDLE; }
READER_EXPORT ReaderStatus READER_API Gen2WriteTagWithEpc(ReaderHandle, uint32_t, MemoryBank, uint8_t, uint8_t, const uint8_t *, uint8_t, uint8_t, uint8_t *) { return READER_ERR_HANDLE; }
READER_EXPORT ReaderStatus READER_API Gen2TagContentList(ReaderHandle, ContentListRecord *) { return READER_ERR_HANDLE; }
READER_EXPORT ReaderStatus READER_API InitGen2Tag(ReaderHandle, uint8_t) { return READER_ERR_HANDLE; }
}
