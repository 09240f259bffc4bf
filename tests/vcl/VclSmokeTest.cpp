// A form built from the layer's controls: they show, keep their texts and fire their events.
#include "Vcl.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

// Swaps in an error hook for its lifetime, so errors caught around event handlers are collected in
// messages instead of opening a box; the destructor sets an empty hook.
struct ErrorRecorder {
    QStringList messages;
    ErrorRecorder() {
        Application->SetErrorHook([this](const QString &m) { messages << m; });
    }
    ~ErrorRecorder() { Application->SetErrorHook({}); }
};

TEST(VclSmoke, FormWithControlsShowsAndFiresEvents) {
    ErrorRecorder errors;
    TForm form;
    form.resize(300, 200);
    // The controls are children of form and are deleted with it when the test ends.
    auto *edit = new TEdit(&form);
    auto *button = new TButton(&form);
    button->move(0, 40);
    button->SetCaption(QStringLiteral("Go"));
    auto *combo = new TComboBox(&form);
    combo->move(0, 80);
    combo->Items()->AddStrings({QStringLiteral("A"), QStringLiteral("B")});

    int shows = 0, changes = 0, clicks = 0;
    form.OnShow = [&](TObject *) { ++shows; };
    edit->OnChange = [&](TObject *sender) {
        EXPECT_EQ(sender, edit);
        ++changes;
    };
    button->OnClick = [&](TObject *) {
        ++clicks;
        // Converting "12x" raises; the click dispatch must catch it and hand its message to the
        // hook rather than let it leave mouseClick.
        StrToInt(edit->Text());
    };

    form.show();
    EXPECT_EQ(shows, 1);
    edit->SetText(QStringLiteral("12x"));
    EXPECT_EQ(edit->Text(), QStringLiteral("12x"));
    EXPECT_EQ(changes, 1);

    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    ASSERT_EQ(errors.messages.size(), 1);
    EXPECT_EQ(errors.messages[0], QStringLiteral("'12x' is not a valid integer value"));

    // Index 1 is the second item added, so Text follows as "B".
    combo->SetItemIndex(1);
    EXPECT_EQ(combo->ItemIndex(), 1);
    EXPECT_EQ(combo->Text(), QStringLiteral("B"));
}

}  // namespace
