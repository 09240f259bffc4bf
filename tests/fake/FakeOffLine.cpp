// The fake's off-line, clock and relay functions.
#include "FakeInternal.h"

using namespace fake::detail;

extern "C" {

ReaderStatus READER_API SetOLEnable(ReaderHandle h, uint8_t enable) { return Simple("SetOLEnable", {h, enable}); }

}  // extern "C"
