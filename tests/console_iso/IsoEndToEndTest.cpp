// The ISO 18000-6B memory operations of the real window through the real libReader.so to
// reader-sim's default field, whose first ISO tag (UID E00401000000A001) is the one singled out.
#include "ConsoleSimFixture.h"
#include "Gen2Timed.h"

namespace {

const std::string kUid = "E0  04  01  00  00  00  A0  01  ";

class IsoEndToEndTest : public ConsoleSimFixture {
protected:
    // Reads `length` bytes from `address` with the "Read Operation" group.
    void ReadBytes(const char *address, const char *length) {
        form->Edit1->SetText(QString::fromLatin1(address));
        form->Edit2->SetText(QString::fromLatin1(length));
        Click("BitBtn5");
    }
};

TEST_F(IsoEndToEndTest, AByteWrittenReadsBackUntilItIsLocked) {
    form->Edit4->SetText(QStringLiteral("20"));
    Choose("ComboBox13", QStringLiteral("5A"));
    Click("BitBtn3");
    EXPECT_EQ(LastMessage(), "Write Tag Successfully ! Tag ID is ： " + kUid + "!");

    ReadBytes("19", "3");
    EXPECT_TIMED(LastMessage(), "Read Tag Successfully ! Tag ID is ： " + kUid +
                                    " ! Address19 Data is ：00  5A  00   ! Operation Time is # MIN # SEC # MS !");

    form->Edit6->SetText(QStringLiteral("20"));
    Click("BitBtn7");
    EXPECT_EQ(LastMessage(), "Lock Tag Successfully ! ");

    // The locked byte can no longer be written: the write logs nothing and changes nothing.
    const size_t before = Messages().size();
    Choose("ComboBox13", QStringLiteral("A5"));
    Click("BitBtn3");
    EXPECT_EQ(Messages().size(), before);
    ReadBytes("20", "1");
    EXPECT_TIMED(LastMessage(), "Read Tag Successfully ! Tag ID is ： " + kUid +
                                    " ! Address20 Data is ：5A   ! Operation Time is # MIN # SEC # MS !");

    // The byte beside it still takes a write; the UID bytes never do.
    form->Edit4->SetText(QStringLiteral("21"));
    Click("BitBtn3");
    EXPECT_EQ(LastMessage(), "Write Tag Successfully ! Tag ID is ： " + kUid + "!");
    form->Edit4->SetText(QStringLiteral("7"));
    const size_t beforeUid = Messages().size();
    Click("BitBtn3");
    EXPECT_EQ(Messages().size(), beforeUid);
    EXPECT_TRUE(errors.empty());
}

TEST_F(IsoEndToEndTest, WriteAndReadOfTheStartPatternFillsMemo5) {
    QString pattern;
    for (int i = 1; i <= 216; ++i) pattern += QStringLiteral("%1").arg(i, 2, 16, QLatin1Char('0')).toUpper();

    Click("BitBtn46");
    const auto messages = Messages();
    ASSERT_GE(messages.size(), 2u);
    EXPECT_EQ(messages[messages.size() - 2], "Write/Read Tag Successfully ! Tag ID is： " + kUid + " ! ");
    EXPECT_TIMED(messages.back(), "Operation Time is # min # secC #ms!");
    EXPECT_EQ(form->Memo5->Lines()->ToStringList(), QStringList{pattern});

    // A later read of the user area adds the same line again; the last user byte is 223.
    Click("BitBtn45");
    EXPECT_TIMED(LastMessage(), "Operation Time is # min # sec # ms !");
    EXPECT_EQ(form->Memo5->Lines()->ToStringList(), (QStringList{pattern, pattern}));
    ReadBytes("223", "2");
    EXPECT_TIMED(LastMessage(), "Read Tag Successfully ! Tag ID is ： " + kUid +
                                    " ! Address223 Data is ：D8  00   ! Operation Time is # MIN # SEC # MS !");

    // A read past the memory fails and logs nothing.
    const size_t before = Messages().size();
    ReadBytes("250", "7");
    EXPECT_EQ(Messages().size(), before);
    EXPECT_TRUE(errors.empty());
}

}  // namespace
