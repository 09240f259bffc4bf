// The form: Enter and Esc, the show handler, the window's frame; the page control's OnChange.
#include "VclTestSupport.h"

#include <QTabBar>

// Delivers an event as the window system does. Qt keeps that entry private; an explicit
// instantiation may name it, and hands it out through a friend.
namespace {
bool SendSpontaneous(QObject *receiver, QEvent *event);
template <bool (*F)(QObject *, QEvent *)>
struct SpontaneousEntry {
    friend bool SendSpontaneous(QObject *receiver, QEvent *event) { return F(receiver, event); }
};
template struct SpontaneousEntry<&QCoreApplication::sendSpontaneousEvent>;
}  // namespace

namespace {

// Page 0 holds two group boxes, each with an edit and an OK button, a third group with a
// "Kill" button kept out of Enter's reach, a fourth with two OK buttons of which it names the
// second its default, a plain button, a cancel button and a memo.
// Page 1 holds an edit, a Yes button and a No button.
// Page 2 names "query" its default; it holds "write" (an OK button before it), a group with its
// own default and one without, which holds a check box and a No button. An edit of the form lies
// outside the pages.
class KeysTest : public ShownForm {
protected:
    void SetUp() override {
        ShownForm::SetUp();
        form->resize(600, 400);
        pages = new TPageControl(form);
        pages->setGeometry(0, 0, 600, 400);
        auto *p0 = new TTabSheet;
        auto *p1 = new TTabSheet;
        pages->addTab(p0, QStringLiteral("First"));
        pages->addTab(p1, QStringLiteral("Second"));
        auto group = [&](const char *name, int x) {
            auto *g = new TGroupBox(p0);
            g->setObjectName(QLatin1String(name));
            g->setGeometry(x, 0, 180, 100);
            return g;
        };
        TGroupBox *a = group("A", 0), *b = group("B", 190), *c = group("C", 380);
        Make<TEdit>(a, "editA", 10, 20);
        Make<TBitBtn>(a, "okA", 10, 60)->SetKind(bkOK);
        Make<TEdit>(b, "editB", 10, 20);
        Make<TBitBtn>(b, "okB", 10, 60)->SetKind(bkOK);
        Make<TEdit>(c, "editC", 10, 20);
        auto *kill = Make<TBitBtn>(c, "kill", 10, 60);
        kill->SetKind(bkOK);
        kill->SetDefault(false);
        TGroupBox *d = group("D", 380);
        d->setGeometry(380, 200, 180, 160);
        d->SetDefaultButton(QStringLiteral("okD2"));
        Make<TEdit>(d, "editD", 10, 20);
        Make<TBitBtn>(d, "okD1", 10, 60)->SetKind(bkOK);
        Make<TBitBtn>(d, "okD2", 10, 100)->SetKind(bkOK);
        Make<TButton>(p0, "plain", 10, 120);
        Make<TBitBtn>(p0, "cancel", 120, 120)->SetKind(bkCancel);
        Make<TMemo>(p0, "memo", 10, 160);
        Make<TEdit>(p0, "editLoose", 250, 160);
        Make<TEdit>(p1, "edit1", 10, 20);
        Make<TBitBtn>(p1, "yes1", 10, 60)->SetKind(bkYes);
        Make<TBitBtn>(p1, "no1", 120, 60)->SetKind(bkNo);
        auto *p2 = new TTabSheet;
        pages->addTab(p2, QStringLiteral("Third"));
        p2->SetDefaultButton(QStringLiteral("query"));
        Make<TBitBtn>(p2, "write", 10, 10)->SetKind(bkOK);
        auto *g = Make<TGroupBox>(p2, "G", 10, 50);
        g->resize(180, 100);
        g->SetDefaultButton(QStringLiteral("groupOk"));
        Make<TEdit>(g, "editG", 10, 20);
        Make<TBitBtn>(g, "groupOk", 10, 60)->SetKind(bkOK);
        auto *h = Make<TGroupBox>(p2, "H", 200, 50);
        h->resize(180, 100);
        Make<TCheckBox>(h, "checkH", 10, 20);
        Make<TBitBtn>(h, "lockNo", 10, 60)->SetKind(bkNo);
        Make<TBitBtn>(p2, "query", 10, 160)->SetKind(bkOK);
        Make<TEdit>(form, "editFrame", 400, 0)->raise();
        for (TButton *btn : form->findChildren<TButton *>())
            btn->OnClick = [this](TObject *s) { clicked << static_cast<QWidget *>(s)->objectName(); };
        Show();
    }
    template <class T>
    T *Make(QWidget *parent, const char *name, int x, int y) {
        auto *w = new T(parent);
        w->setObjectName(QLatin1String(name));
        w->move(x, y);
        return w;
    }
    QWidget *W(const char *name) const { return form->findChild<QWidget *>(QLatin1String(name)); }

    TPageControl *pages = nullptr;
    QStringList clicked;
};

struct KeyRoute {
    const char *name;
    int page;
    const char *focus;
    const char *disabled;   // a button to disable first, or ""
    Qt::Key key;
    const char *clicks;     // the button clicked, or "" for none
};

void PrintTo(const KeyRoute &c, std::ostream *os) { *os << c.name; }

class KeyRouteTest : public KeysTest, public ::testing::WithParamInterface<KeyRoute> {};

TEST_P(KeyRouteTest, EnterAndEscapeClickTheRightButton) {
    const KeyRoute &r = GetParam();
    pages->SetActivePageIndex(r.page);
    if (*r.disabled) W(r.disabled)->setEnabled(false);
    QWidget *focus = W(r.focus);
    focus->setFocus();
    ASSERT_TRUE(focus->hasFocus());
    QTest::keyClick(focus, r.key);
    EXPECT_EQ(clicked, *r.clicks ? QStringList{QString::fromLatin1(r.clicks)} : QStringList{});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KeyRouteTest,
    ::testing::Values(KeyRoute{"EnterTakesTheDefaultOfTheFocusedGroup", 0, "editA", "", Qt::Key_Return, "okA"},
                      KeyRoute{"EnterInTheOtherGroup", 0, "editB", "", Qt::Key_Return, "okB"},
                      KeyRoute{"KeypadEnterAlike", 0, "editB", "", Qt::Key_Enter, "okB"},
                      KeyRoute{"DisabledDefaultGivesWayToAnother", 0, "editA", "okA", Qt::Key_Return, "okB"},
                      KeyRoute{"ExcludedButtonIsPassedOver", 0, "editC", "", Qt::Key_Return, "okA"},
                      KeyRoute{"EnterClicksTheFocusedButton", 0, "plain", "", Qt::Key_Return, "plain"},
                      KeyRoute{"EnterClicksAFocusedExcludedButton", 0, "kill", "", Qt::Key_Return, "kill"},
                      KeyRoute{"GroupDefaultWinsOverTheGroupsOtherOkButton", 0, "editD", "", Qt::Key_Return, "okD2"},
                      KeyRoute{"DisabledGroupDefaultClicksNothingElse", 0, "editD", "okD2", Qt::Key_Return, ""},
                      KeyRoute{"FocusedButtonBeatsTheGroupDefault", 0, "okD1", "", Qt::Key_Return, "okD1"},
                      KeyRoute{"GroupDefaultLeavesEscapeAlone", 0, "editD", "", Qt::Key_Escape, "cancel"},
                      KeyRoute{"EscapeTakesTheCancelButton", 0, "editA", "", Qt::Key_Escape, "cancel"},
                      KeyRoute{"EscapeFromAButton", 0, "plain", "", Qt::Key_Escape, "cancel"},
                      KeyRoute{"MemoKeepsEnter", 0, "memo", "", Qt::Key_Return, ""},
                      KeyRoute{"MemoKeepsEscape", 0, "memo", "", Qt::Key_Escape, ""},
                      KeyRoute{"HiddenPageButtonsAreOutOfReach", 1, "edit1", "", Qt::Key_Return, "yes1"},
                      KeyRoute{"NoIsACancelButton", 1, "edit1", "", Qt::Key_Escape, "no1"},
                      KeyRoute{"NoEnabledCancelNoClick", 0, "editA", "cancel", Qt::Key_Escape, ""},
                      KeyRoute{"PageDefaultTakesEnterOutsideTheGroups", 2, "checkH", "", Qt::Key_Return, "query"},
                      KeyRoute{"PageDefaultFromOutsideThePage", 2, "editFrame", "", Qt::Key_Return, "query"},
                      KeyRoute{"GroupDefaultWinsOverThePageDefault", 2, "editG", "", Qt::Key_Return, "groupOk"},
                      KeyRoute{"FocusedButtonBeatsThePageDefault", 2, "write", "", Qt::Key_Return, "write"},
                      KeyRoute{"DisabledPageDefaultClicksNothingElse", 2, "checkH", "query", Qt::Key_Return, ""},
                      KeyRoute{"PageDefaultLeavesEscapeAlone", 2, "checkH", "", Qt::Key_Escape, "lockNo"},
                      KeyRoute{"HiddenPageDefaultIsOutOfReach", 0, "editFrame", "", Qt::Key_Return, "okA"}),
    [](const auto &param) { return std::string(param.param.name); });

TEST_F(KeysTest, KeyNoButtonTakesReachesTheEdit) {
    for (const char *b : {"okA", "okB", "okD1", "okD2"}) W(b)->setEnabled(false);
    auto *edit = static_cast<TEdit *>(W("editA"));
    std::vector<int> seen;
    edit->OnKeyPress = [&](TObject *, char &k) { seen.push_back(k); };
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_TRUE(clicked.isEmpty());
    EXPECT_EQ(seen, (std::vector<int>{13}));
}

// Keys sent to a control of a window that is not the active one (as form tests send them).
TEST_F(KeysTest, KeysRouteInAnInactiveWindowToo) {
    TForm other;
    other.resize(100, 100);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    QTest::keyClick(W("editB"), Qt::Key_Return);
    QTest::keyClick(W("memo"), Qt::Key_Escape);
    EXPECT_EQ(clicked, QStringList{"okB"});
}

TEST_F(KeysTest, PageControlChangeOnlyOnTheOperatorsChange) {
    int changes = 0;
    pages->OnChange = [&](TObject *) { ++changes; };
    pages->SetActivePageIndex(1);
    pages->SetActivePageIndex(0);
    pages->addTab(new TTabSheet, QStringLiteral("Third"));
    EXPECT_EQ(changes, 0);
    QTabBar *bar = pages->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
    EXPECT_EQ(pages->ActivePageIndex(), 1);
    EXPECT_EQ(changes, 1);
    QTest::keyClick(pages, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(pages->ActivePageIndex(), 2);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(pages->Pages(1)->Caption(), QStringLiteral("Second"));
    pages->Pages(1)->SetCaption(QStringLiteral("Renamed"));
    EXPECT_EQ(pages->tabText(1), QStringLiteral("Renamed"));
    EXPECT_EQ(pages->Pages(2)->PageIndex(), 2);
}

// An edit whose exit rule keeps the focus until it holds two characters: the operator's page
// change waits for it, by mouse, wheel or keys, so the focus never stays in a hidden edit.
TEST_F(KeysTest, PageStaysWhileTheExitRuleTakesTheFocusBack) {
    auto *edit = static_cast<TEdit *>(W("editA"));
    int changes = 0, exits = 0;
    pages->OnChange = [&](TObject *) { ++changes; };
    edit->OnExit = [&](TObject *) {
        ++exits;
        if (edit->Text().size() < 2) edit->SetFocus();
    };
    QTabBar *bar = pages->tabBar();
    edit->SetText(QStringLiteral("1"));
    edit->SetFocus();
    ASSERT_TRUE(edit->hasFocus());

    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
    EXPECT_EQ(pages->ActivePageIndex(), 0);
    EXPECT_TRUE(edit->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(pages->ActivePageIndex(), 0);
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(exits, 2);

    edit->SetText(QStringLiteral("12"));
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
    EXPECT_EQ(pages->ActivePageIndex(), 1);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(exits, 3);
    QWidget *focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    EXPECT_TRUE(focus->isVisible()) << focus->objectName().toStdString();
    // A click on the tab already shown changes nothing and runs no exit rule.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
    EXPECT_EQ(changes, 1);
}

TEST(Form, ShowHandlerRunsOnceNotOnRestore) {
    TForm form;
    form.resize(320, 200);
    int shows = 0;
    form.OnShow = [&](TObject *) { ++shows; };
    form.show();
    EXPECT_EQ(shows, 1);
    // The window system's show after a restore from minimised is spontaneous.
    QShowEvent restore;
    SendSpontaneous(&form, &restore);
    EXPECT_EQ(shows, 1);
    // The program showing it again after hiding it is a show, as in the VCL.
    form.hide();
    form.show();
    EXPECT_EQ(shows, 2);
}

TEST(Form, FixedSizeCentredWithoutMaximise) {
    TForm form;
    form.resize(320, 200);
    form.show();
    EXPECT_EQ(form.minimumSize(), QSize(320, 200));
    EXPECT_EQ(form.maximumSize(), QSize(320, 200));
    const Qt::WindowFlags f = form.windowFlags();
    EXPECT_FALSE(f & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(f & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(f & Qt::WindowSystemMenuHint);
    const QPoint centre = form.screen()->availableGeometry().center();
    EXPECT_LE((form.geometry().center() - centre).manhattanLength(), 2);
}

TEST(Form, FindControlByName) {
    TForm form;
    auto *edit = new TEdit(&form);
    edit->setObjectName(QStringLiteral("Edit7"));
    EXPECT_EQ(form.FindControl<TEdit>(QStringLiteral("Edit7")), edit);
    EXPECT_EQ(form.FindControl<TMemo>(QStringLiteral("Edit7")), nullptr);
}

}  // namespace
