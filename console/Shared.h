// Small pieces that several console pages share: the Gen2 call tail, the operation time text,
// the counting start pattern of the hex memos and the tag-count panel text.
#pragma once

#include <QString>

#include <cstdint>

#include "Main.h"

namespace console {

// The Gen2 call tail: two bytes and a scratch area the reader library may use; never read here.
constexpr uint8_t kTail1 = 1;
constexpr uint8_t kTail0 = 0;
constexpr int kScratchBytes = 12;

// The operation time with the pieces one handler puts around the three numbers:
// head, minutes, min, seconds, sec, milliseconds, "ms", tail.
QString TimePieces(const TForm1::OperationSpan &t, const char *head, const char *min, const char *sec,
                   const char *tail);

// The hex text of the bytes 1, 2, ... last, without blanks: the start data of the hex memos.
QString CountingPattern(int last);

// The status bar's tag-count text: the head as the caller spells it, then the row count.
QString TagCountText(const QString &head, int rows);

}  // namespace console
