// Placeholder until identification lands.
#include "Session.h"
extern "C" {
READER_EXPORT ReaderStatus READER_API IdentifySingleTagEx(ReaderHandle, TagType, uint8_t *, TagRecord *) { return READER_ERR_HANDLE; }
READER_EXPORT ReaderStatus READER_API IdentifyMultipleTagEx(ReaderHandle, TagType, uint8_t *, TagRecord *) { return READER_ERR_HANDLE; }
READER_EXPORT ReaderStatus READER_API IdentifySingleTagVarEx(ReaderHandle, TagType, uint8_t, uint8_t *, TagRecord *) { return READER_ERR_HANDLE; }
READER_EXPORT ReaderStatus READER_API IdentifyMultipleTagVarEx(ReaderHandle, TagType, uint8_t, uint8_t *, TagRecord *) { return READER_ERR_HANDLE; }
}
