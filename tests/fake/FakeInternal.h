// What the fake's source files share: the recorded calls, the script and the small helpers that
// each faked function is made of. Each area of the library fakes its functions in a file of its
// own (FakeReader.cpp, Fake<Area>.cpp).
#pragma once

#include <cstddef>

#include "FakeReader.h"

namespace fake::detail {

struct State;
State &S();
// The next scripted answer of fn, or status 0 with nothing to write.
Answer Next(const std::string &fn);
// Records a call and returns it, so that the caller can add the bytes it was handed.
Call &Log(const char *fn, std::vector<int64_t> args);
// Copies the answer's bytes into dst, at most capacity of them.
void CopyOut(const Answer &a, void *dst, size_t capacity);
// Records the call and answers its scripted status.
ReaderStatus Simple(const char *fn, std::vector<int64_t> args);

}  // namespace fake::detail
