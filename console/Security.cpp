// Gen2 security: passwords, lock, kill and the EAS flag and alarm, on the "Security Function"
// tab (groups GroupBox14 "Access Password", GroupBox15 "Kill  Password", GroupBox13 "EAS
// Function", GroupBox10 "LOCK Operation").
//
// Every operation is one call on whatever tag the reader singles out; the edits are read only
// when their button is pressed. Enter in a password edit clicks its own group's "Set" (the
// layout names it the group's default button) and never reaches "Kill", which is kept out of
// Enter's reach unless it has the focus itself. Anywhere else while the tab is shown, the lock
// areas included, Enter only queries the access password (the page's default button): a lock
// choice confirmed with Enter writes, locks and kills nothing.
#include "Main.h"

#include <array>

#include "Shared.h"

using console::kScratchBytes;
using console::kTail0;
using console::kTail1;

namespace {

// A password edit's decimal text as the 32 bits passed to the library; raises the conversion
// error for a text that is not a number.
uint32_t PasswordOf(const TEdit *edit) { return static_cast<uint32_t>(StrToInt(edit->Text())); }

// A queried password as signed decimal text; the edit's range rule then runs on it.
QString PasswordText(uint32_t value) { return QString::number(static_cast<int32_t>(value)); }

}  // namespace

void TForm1::BindSecurityPage() {
    // Operations
    BitBtn22->OnClick = Bind(&TForm1::BitBtn22Click);
    BitBtn24->OnClick = Bind(&TForm1::BitBtn24Click);
    BitBtn23->OnClick = Bind(&TForm1::BitBtn23Click);
    BitBtn25->OnClick = Bind(&TForm1::BitBtn25Click);
    BitBtn27->OnClick = Bind(&TForm1::BitBtn27Click);
    BitBtn21->OnClick = Bind(&TForm1::BitBtn21Click);
    BitBtn20->OnClick = Bind(&TForm1::BitBtn20Click);
    BitBtn29->OnClick = Bind(&TForm1::BitBtn29Click);
    // Kill shows the OK glyph, yet Enter reaches it only while it has the focus itself.
    BitBtn27->SetDefault(false);

    // EAS alarm poll
    Timer6 = new TTimer(this);
    Timer6->setObjectName(QStringLiteral("Timer6"));
    Timer6->SetInterval(50);
    Timer6->OnTimer = Bind(&TForm1::Timer6Timer);

    // Lock area boxes
    CheckBox1->OnClick = Bind(&TForm1::CheckBox1Click);
    CheckBox2->OnClick = Bind(&TForm1::CheckBox2Click);
    CheckBox3->OnClick = Bind(&TForm1::CheckBox3Click);
    CheckBox4->OnClick = Bind(&TForm1::CheckBox4Click);
    CheckBox5->OnClick = Bind(&TForm1::CheckBox5Click);

    // Shared input rules of the password edits
    for (TEdit *password : {Edit17, Edit19, Edit20, Edit21}) {
        password->OnKeyPress = Bind(&TForm1::Edit1KeyPress);
        password->OnChange = Bind(&TForm1::Edit17Change);
    }
}

// The layout holds the tab's start state; the show handler has nothing to add.
void TForm1::ShowSecurityPage() {}

void TForm1::BitBtn22Click(TObject *) {
    const uint32_t current = PasswordOf(Edit17);
    const uint32_t next = PasswordOf(Edit19);
    uint8_t scratch[kScratchBytes] = {};
    if (Gen2SetAccessPassword(g_ReaderHandle, current, next, kTail1, kTail0, scratch) == 0)
        AddResultLine(QStringLiteral("Edit Access Password Successfully !"));
}

void TForm1::BitBtn24Click(TObject *) {
    const uint32_t access = PasswordOf(Edit17);
    uint32_t value = 0;
    uint8_t scratch[kScratchBytes] = {};
    if (Gen2GetAccessPassword(g_ReaderHandle, access, &value, kTail1, kTail0, scratch) != 0) return;
    Edit19->SetText(PasswordText(value));
    AddResultLine(QStringLiteral("Query Access Password Successfully !"));
}

void TForm1::BitBtn23Click(TObject *) {
    const uint32_t access = PasswordOf(Edit20);
    const uint32_t kill = PasswordOf(Edit21);
    uint8_t scratch[kScratchBytes] = {};
    if (Gen2SetKillPassword(g_ReaderHandle, access, kill, kTail1, kTail0, scratch) == 0)
        AddResultLine(QStringLiteral("Edit Kill Password Successfully !"));
}

void TForm1::BitBtn25Click(TObject *) {
    const uint32_t access = PasswordOf(Edit20);
    uint32_t value = 0;
    uint8_t scratch[kScratchBytes] = {};
    if (Gen2GetKillPassword(g_ReaderHandle, access, &value, kTail1, kTail0, scratch) != 0) return;
    Edit21->SetText(PasswordText(value));
    AddResultLine(QStringLiteral("Query Kill Password Successfully !"));
}

void TForm1::BitBtn27Click(TObject *) {
    const uint32_t kill = PasswordOf(Edit21);
    uint8_t scratch[kScratchBytes] = {};
    if (Gen2KillTag(g_ReaderHandle, kill, kTail1, kTail0, scratch) == 0)
        AddResultLine(QStringLiteral("Kill Tag Successfully !"));
}

void TForm1::BitBtn21Click(TObject *) {
    // The password of the EAS change is the "New Password" of the access password group.
    const uint32_t access = PasswordOf(Edit19);
    const uint8_t flag = RadioButton7->Checked() ? 1 : 0;
    uint8_t scratch[kScratchBytes] = {};
    if (Gen2ChangeEAS(g_ReaderHandle, access, flag, kTail1, kTail0, scratch) == 0)
        AddResultLine(QStringLiteral("Edit EAS Flag Successfully ! "));
    else
        AddResultLine(QStringLiteral("Edit EAS Flag Failedly ! "));
}

void TForm1::BitBtn20Click(TObject *) {
    if (BitBtn20->Tag() == 0) {
        BitBtn20->SetTag(1);
        BitBtn20->SetCaption(QStringLiteral("Stop"));
        Timer6->SetEnabled(true);
    } else {
        BitBtn20->SetTag(0);
        BitBtn20->SetCaption(QStringLiteral("Start"));
        Timer6->SetEnabled(false);
    }
}

// The poll shows nothing: what the alarm means is the reader's to signal.
void TForm1::Timer6Timer(TObject *) { Gen2EASAlarm(g_ReaderHandle); }

LockPayload TForm1::LockPayloadOfTab() const {
    const std::array<std::pair<const TCheckBox *, const TComboBox *>, LOCK_AREAS> areas = {{
        {CheckBox1, ComboBox6},
        {CheckBox2, ComboBox7},
        {CheckBox3, ComboBox8},
        {CheckBox4, ComboBox9},
        {CheckBox5, ComboBox10},
    }};
    LockPayload payload{};
    for (size_t i = 0; i < areas.size(); ++i) {
        if (!areas[i].first->Checked()) continue;
        payload.area[i].mask = LOCK_MASK_ALL;
        payload.area[i].action = static_cast<uint8_t>(areas[i].second->ItemIndex());
    }
    return payload;
}

// Called with no area checked too: ten zero bytes.
void TForm1::BitBtn29Click(TObject *) {
    const LockPayload payload = LockPayloadOfTab();
    const uint32_t access = PasswordOf(Edit19);
    uint8_t scratch[kScratchBytes] = {};
    if (Gen2LockTag(g_ReaderHandle, access, &payload, kTail1, kTail0, scratch) == 0)
        AddResultLine(QStringLiteral("Lock Tag Successfully !"));
}

void TForm1::CheckBox1Click(TObject *) { ComboBox6->SetEnabled(CheckBox1->Checked()); }
void TForm1::CheckBox2Click(TObject *) { ComboBox7->SetEnabled(CheckBox2->Checked()); }
void TForm1::CheckBox3Click(TObject *) { ComboBox8->SetEnabled(CheckBox3->Checked()); }
void TForm1::CheckBox4Click(TObject *) { ComboBox9->SetEnabled(CheckBox4->Checked()); }
void TForm1::CheckBox5Click(TObject *) { ComboBox10->SetEnabled(CheckBox5->Checked()); }
