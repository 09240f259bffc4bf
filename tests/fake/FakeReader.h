// A recording stand-in for libReader.so: every call is recorded with its arguments and answered
// from a script. Form tests link it in place of the real library.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "Reader.h"

namespace fake {

struct Call {
    std::string fn;
    std::vector<int64_t> args;   // the scalar arguments in order (handle first where there is one)
    std::vector<uint8_t> data;   // bytes the caller passed in (written data, record heads)
    std::string text;            // port text of OpenReader
    bool nullText = false;       // OpenReader got a null port text
};

struct Answer {
    ReaderStatus status = 0;
    std::vector<uint8_t> out;    // bytes written into the caller's output buffer on any status
    int count = -1;              // identification count written (-1: out.size() / 33)
};

// Forgets all calls and scripted answers; the next OpenReader hands out handle 1 again.
void Reset();
// Queues an answer for the next call of `fn`; unscripted calls answer status 0 and write nothing.
void Push(const std::string &fn, Answer answer);
void PushStatus(const std::string &fn, ReaderStatus status);

const std::vector<Call> &Calls();
std::vector<Call> CallsOf(const std::string &fn);
std::vector<std::string> Names();  // names of all calls in order
void ClearCalls();

// Builds the out bytes of an identification answer.
std::vector<uint8_t> Records(const std::vector<TagRecord> &records);
TagRecord Record(uint8_t type, uint8_t antenna, const std::vector<uint8_t> &id);

}  // namespace fake
