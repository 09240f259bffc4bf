// A reader clock value for tests, its fields as given: no check that they form a date.
#pragma once

#include <cstdint>

#include "Reader.h"

namespace test {

inline ReaderDateTime ReaderTime(uint32_t year, uint8_t month, uint8_t day, uint8_t hour, uint8_t minute,
                                 uint8_t second) {
    ReaderDateTime t{};
    t.year = year;
    t.month = month;
    t.day = day;
    t.hour = hour;
    t.minute = minute;
    t.second = second;
    return t;
}

}  // namespace test
