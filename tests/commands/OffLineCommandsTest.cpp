#include "CommandsHarness.h"

using cmdtest::Linked;

namespace {

TEST(OffLineCommands, OffLineModeReadsBackAsParameter87) {
    Linked r;
    for (uint8_t enable : {1, 0, 1}) {
        ASSERT_EQ(SetOLEnable(r.handle, enable), READER_OK);
        uint8_t mode = 0xEE;
        ASSERT_EQ(GetParameter(r.handle, 87, 1, &mode), READER_OK);
        EXPECT_EQ(mode, enable);
    }
    // Only on and off exist; the mode stays as it was.
    EXPECT_NE(SetOLEnable(r.handle, 2), READER_OK);
    uint8_t mode = 0;
    ASSERT_EQ(GetParameter(r.handle, 87, 1, &mode), READER_OK);
    EXPECT_EQ(mode, 1);
    EXPECT_NE(SetOLEnable(0, 1), READER_OK);
}

}  // namespace
