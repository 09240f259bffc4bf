// The library's table of open links, for the link calls (OpenReader, CloseReader, ...).
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "Link.h"
#include "Reader.h"

namespace rdr {

// Files a new link under a fresh handle; handles are never reused within a process.
ReaderHandle AddLink(std::unique_ptr<Link> link);
// Takes `handle` out of the table, waits for a call in progress on it, then closes its link and
// frees all it kept; false when there is none.
bool RemoveLink(ReaderHandle handle);
bool HasLink(ReaderHandle handle);

// Handles whose state still lives (open, or closed while a call on them is still being let go).
size_t LiveHandles();

// Process-wide: every handle addresses the station chosen last.
void SetStation(uint8_t station);
uint8_t Station();

// The exchange time-out: READER_TIMEOUT_MS, 2000 ms when unset or not a positive number.
int TimeoutMs();
// True when READER_TRACE is set (see EnvFlag).
bool Tracing();

// True when the environment variable `name` is set to anything but empty or 0, as the library
// reads each of its flags (a safety flag is better on by mistake than off).
bool EnvFlag(const char *name);

}  // namespace rdr
