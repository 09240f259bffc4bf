// Scripting the fake's ID-match calls.
#pragma once

#include "FakeReader.h"

namespace fake {

// An answer of GetIdmData: the more flag it leaves, the records it writes and the count it
// reports (-1: the number of records).
Answer IdmAnswer(uint8_t more, const std::vector<TagRecord> &records, int count = -1, ReaderStatus status = 0);

}  // namespace fake
