// Conversions, formats, the one dispatch place with its error box, and timers.
#include "VclTestSupport.h"

#include <QMessageBox>

#include <stdexcept>

namespace {

TEST(Conversions, StrToIntTakesWhatTheVclTakes) {
    // "$FFFFFFFF" reads as -1, so 32-bit hex wraps to a signed int, while "$100000000" needs 33
    // bits and fails; decimal beyond int range fails instead of wrapping.
    struct Case {
        const char *text;
        bool ok;
        int value;
    } cases[] = {
        {"0", true, 0},
        {"256", true, 256},
        {"  12", true, 12},
        {"+5", true, 5},
        {"-17", true, -17},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, -2147483647 - 1},
        {"$FF", true, 255},
        {"0x10", true, 16},
        {"$FFFFFFFF", true, -1},
        {"2147483648", false, 0},
        {"-2147483649", false, 0},
        {"99999999999999999999", false, 0},
        {"$100000000", false, 0},
        {"", false, 0},
        {" ", false, 0},
        {"12 ", false, 0},
        {"1e3", false, 0},
        {"12a", false, 0},
        {"-", false, 0},
        {"$", false, 0},
    };
    // Each case drives three entry points: StrToInt returns the value or raises EConvertError
    // quoting the input, TryStrToInt reports the same success, and StrToIntDef gives the value or
    // the default -9.
    for (const Case &c : cases) {
        const QString text = QString::fromLatin1(c.text);
        if (c.ok) {
            EXPECT_EQ(StrToInt(text), c.value) << c.text;
        } else {
            try {
                StrToInt(text);
                ADD_FAILURE() << "no error for " << c.text;
            } catch (const EConvertError &e) {
                EXPECT_EQ(e.Message(), QStringLiteral("'%1' is not a valid integer value").arg(text));
            }
        }
        int v = 42;
        // Only the result of TryStrToInt is compared; v is not checked afterwards.
        EXPECT_EQ(TryStrToInt(text, v), c.ok) << c.text;
        EXPECT_EQ(StrToIntDef(text, -9), c.ok ? c.value : -9) << c.text;
    }
}

// The input holds printf and QString::arg placeholders; both Message() and what() must carry them
// literally, so the input is never used as a format pattern.
TEST(Conversions, ErrorTextTakesTheInputAsTextNotAsPattern) {
    try {
        StrToInt(QStringLiteral("%s%d%1"));
        FAIL();
    } catch (const EConvertError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("'%s%d%1' is not a valid integer value"));
        EXPECT_STREQ(e.what(), "'%s%d%1' is not a valid integer value");
    }
}

TEST(Conversions, NumbersToText) {
    EXPECT_EQ(IntToStr(-5), QStringLiteral("-5"));
    // 4294967295 exceeds int, so IntToStr must take a 64-bit value to print it unchanged.
    EXPECT_EQ(IntToStr(4294967295LL), QStringLiteral("4294967295"));
    EXPECT_EQ(IntToHex(255, 4), QStringLiteral("00FF"));
    // The width is a minimum, not a cut: 0xABCDE at width 2 still gives five digits.
    EXPECT_EQ(IntToHex(0xABCDE, 2), QStringLiteral("ABCDE"));
    EXPECT_EQ(StrToInt64(QStringLiteral("-9000000000")), -9000000000LL);
    EXPECT_THROW(StrToFloat(QStringLiteral("1.5x")), EConvertError);
    // The '%' is replaced with the locale's separator, so "2%15" becomes "2.15" or "2,15" and the
    // check holds under either locale.
    EXPECT_DOUBLE_EQ(StrToFloat(QString(QStringLiteral("2%15")).replace(QLatin1Char('%'), DecimalSeparator())), 2.15);
}

TEST(Formats, TimeZonePartIsDropped) {
    struct Case {
        const char *in, *out;
    } cases[] = {{"HH:mm:ss t", "HH:mm:ss"}, {"h:mm:ss AP t", "h:mm:ss AP"}, {"t HH:mm", "HH:mm"},
                 {"HH 'at' mm t", "HH 'at' mm"}, {"HH:mm:ss", "HH:mm:ss"}};
    // The 't' token is removed with its neighbouring space at either end, quoted literal text such
    // as 'at' is kept, and a format without 't' passes through unchanged.
    for (const Case &c : cases) EXPECT_EQ(DropTimeZone(QString::fromLatin1(c.in)), QString::fromLatin1(c.out)) << c.in;
    // The system long time format must already be free of a time-zone part.
    EXPECT_EQ(DropTimeZone(LongTimeFormat()), LongTimeFormat());
    const QString t = TimeToStr(QTime(13, 5, 9));
    EXPECT_TRUE(t.contains(QStringLiteral("05:09"))) << t;
    EXPECT_EQ(TimeToStr(QTime(13, 5, 9)), QLocale::system().toString(QTime(13, 5, 9), LongTimeFormat()));
}

TEST(Formats, DateTimeRoundTripAndErrors) {
    const TDateTime v(QDate(2024, 2, 29), QTime(8, 30, 15));
    EXPECT_EQ(StrToDateTime(DateTimeToStr(v)), v);
    // A midnight time yields only the date text.
    EXPECT_EQ(DateTimeToStr(TDateTime(QDate(2024, 2, 29), QTime(0, 0))), DateToStr(QDate(2024, 2, 29)));
    try {
        StrToDateTime(QStringLiteral("soon"));
        FAIL();
    } catch (const EConvertError &e) {
        // This message wraps the input in two single quotes on each side, unlike the integer
        // message.
        EXPECT_EQ(e.Message(), QStringLiteral("''soon'' is not a valid date and time"));
    }
    EXPECT_THROW(StrToDate(QStringLiteral("31/31/31x")), EConvertError);
    EXPECT_THROW(StrToTime(QStringLiteral("25:99")), EConvertError);
}

// Dispatch gives true when the callable returns and false when it throws: EConvertError and
// std::exception pass their own text, any other thrown value passes "Unknown error", each to the
// hook in order.
TEST(Dispatch, CatchesAndReportsEveryKindOfError) {
    ErrorRecorder errors;
    EXPECT_TRUE(Application->Dispatch([] {}));
    EXPECT_FALSE(Application->Dispatch([] { StrToInt(QStringLiteral("x")); }));
    EXPECT_FALSE(Application->Dispatch([] { throw std::runtime_error("disk full"); }));
    EXPECT_FALSE(Application->Dispatch([] { throw 7; }));
    EXPECT_EQ(errors.messages, (QStringList{"'x' is not a valid integer value", "disk full", "Unknown error"}));
}

// Click runs OnClick through the same dispatch: the error ends the handler at the failing line and
// the text it set before stays.
TEST(Dispatch, HandlerStopsAtTheErrorAndWhatItDidStays) {
    ErrorRecorder errors;
    TEdit edit;
    TButton button;
    QStringList steps;
    button.OnClick = [&](TObject *) {
        steps << "before";
        edit.SetText(QStringLiteral("changed"));
        StrToInt(QString());
        steps << "after";
    };
    button.Click();
    EXPECT_EQ(steps, QStringList{"before"});
    EXPECT_EQ(edit.Text(), QStringLiteral("changed"));
    EXPECT_EQ(errors.messages.size(), 1);
}

// The real box: titled with the application title, the message with a full stop; while it is
// open the other timers go on ticking.
TEST(Dispatch, ErrorBoxLetsOtherTimersTick) {
    // No recorder here, so the real box must come up; a hook left by an earlier test would hide
    // it.
    ASSERT_FALSE(Application->HasErrorHook());
    TTimer failing, counting;
    int ticks = 0, failures = 0;
    failing.SetInterval(5);
    failing.OnTimer = [&](TObject *) {
        // Disabling before raising keeps it to one box; the box's own loop would otherwise fire
        // this timer again.
        failing.SetEnabled(false);
        ++failures;
        StrToInt(QStringLiteral("7f"));
    };
    counting.SetInterval(5);
    counting.OnTimer = [&](TObject *) { ++ticks; };
    QString title, text;
    int ticksAtOpen = -1;
    bool closed = false;
    QTimer watcher;
    // Polls for the modal box: on first sight it records the tick count, title and text, and it
    // accepts only after three more counting ticks, which proves timers run while the box is open.
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box) return;
        if (ticksAtOpen < 0) {
            ticksAtOpen = ticks;
            title = box->windowTitle();
            text = box->text();
        } else if (ticks >= ticksAtOpen + 3) {
            box->accept();
            closed = true;
        }
    });
    watcher.start(2);
    counting.SetEnabled(true);
    failing.SetEnabled(true);
    // Spins the event loop for up to ten seconds until the watcher has closed the box.
    QTRY_VERIFY_WITH_TIMEOUT(closed, 10000);
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(title, Application->Title());
    // The box adds a full stop to the message a hook would receive.
    EXPECT_EQ(text, QStringLiteral("'7f' is not a valid integer value."));
    EXPECT_GE(ticks, ticksAtOpen + 3);
}

TEST(Timer, StartsDisabledAndTicksWhenEnabled) {
    TTimer timer;
    int ticks = 0;
    timer.OnTimer = [&](TObject *sender) {
        EXPECT_EQ(sender, &timer);
        // The handler stops its own timer at the third tick, so the count must end at 3.
        if (++ticks == 3) timer.SetEnabled(false);
    };
    timer.SetInterval(1);
    QTest::qWait(20);   // twenty intervals: a disabled timer that ticked would have by now
    EXPECT_EQ(ticks, 0);
    timer.SetEnabled(true);
    QTRY_COMPARE_WITH_TIMEOUT(ticks, 3, 5000);
    QTest::qWait(20);   // twenty more intervals bring no fourth tick
    EXPECT_EQ(ticks, 3);
    EXPECT_FALSE(timer.Enabled());
}

// Enabling a running timer or giving it its own interval keeps the tick where it was; a real
// change starts the count again.
TEST(Timer, OnlyARealChangeRestartsTheCount) {
    // Timers may fire up to 5% off their interval, so the checks keep well clear of that.
    constexpr int kInterval = 1000, kWait = 250, kMid = kInterval - kWait / 2;
    // kMid is 1000 - 125 = 875: after 250 ms of running about 750 ms remain, below it, while a
    // restart leaves about 1000, above it.
    TTimer timer;
    timer.SetInterval(kInterval);
    // RemainingTime is -1 while the timer is disabled.
    EXPECT_EQ(timer.RemainingTime(), -1);
    timer.SetEnabled(true);
    QTest::qWait(kWait);
    // Enabling a running timer and setting the same interval must both leave the count running.
    timer.SetEnabled(true);
    timer.SetInterval(kInterval);
    EXPECT_LT(timer.RemainingTime(), kMid) << "the count went on";

    // 1001 differs from the running interval, so the count restarts.
    timer.SetInterval(kInterval + 1);
    EXPECT_GT(timer.RemainingTime(), kMid) << "a new interval starts afresh";

    QTest::qWait(kWait);
    timer.SetEnabled(false);
    EXPECT_EQ(timer.RemainingTime(), -1);
    timer.SetEnabled(true);
    EXPECT_GT(timer.RemainingTime(), kMid) << "enabling a stopped timer starts afresh";
}

}  // namespace
