// Placeholder until parameter access lands.
#include "Session.h"
extern "C" {
READER_EXPORT ReaderStatus READER_API GetParameter(ReaderHandle, uint32_t, uint8_t, uint8_t *) { return READER_ERR_HANDLE; }
READER_EXPORT ReaderStatus READER_API SetParameter(ReaderHandle, uint32_t, uint8_t, const uint8_t *) { return READER_ERR_HANDLE; }
}
