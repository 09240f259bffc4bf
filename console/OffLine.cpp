// Off-line records, the reader clock and the relays.
#include <algorithm>
#include <array>

#include "Main.h"
#include "WindowRules.h"

namespace {

// The record count the read asks for; the buffer has room for more.
constexpr int32_t kOffLineAsked = 100;

// The relay groups in the order of their bits, relay 1 first.
std::array<TRadioGroup *, 4> RelayGroups(TForm1 &form) {
    return {form.RadioGroup1, form.RadioGroup2, form.RadioGroup5, form.RadioGroup6};
}

constexpr int kOn = 0, kOff = 1;   // item indexes of "ON" and "OFF"

// Only the low 16 bits of the year are read back; milliseconds are always 0.
TDateTime ToDateTime(const ReaderDateTime &t) {
    return EncodeDateTime(t.year & 0xFFFF, t.month, t.day, t.hour, t.minute, t.second, 0);
}

}  // namespace

void TForm1::BindOffLinePage() {
    SaveDialog1 = new TSaveDialog(this);
    SaveDialog1->setObjectName(QStringLiteral("SaveDialog1"));
    SaveDialog1->SetFilter(QStringLiteral("Any File(*.*)|*.*|Text File(*.Txt)|*.Txt"));

    PopupMenu1 = NewPopupMenu(this, QStringLiteral("PopupMenu1"));
    MenuItem2 = AddMenuItem(PopupMenu1, QStringLiteral("MenuItem2"), QStringLiteral("Clear"), Bind(&TForm1::MenuItem2Click));
    Memo2->SetPopupMenu(PopupMenu1);

    BitBtn42->OnClick = Bind(&TForm1::BitBtn42Click);
    BitBtn32->OnClick = Bind(&TForm1::BitBtn32Click);
    BitBtn31->OnClick = Bind(&TForm1::BitBtn31Click);
    BitBtn6->OnClick = Bind(&TForm1::BitBtn6Click);
    BitBtn30->OnClick = Bind(&TForm1::BitBtn30Click);
    BitBtn11->OnClick = Bind(&TForm1::BitBtn11Click);
    BitBtn41->OnClick = Bind(&TForm1::BitBtn41Click);
}

void TForm1::ShowOffLinePage() {}

QString TForm1::OffLineLine(const OffLineRecord &record) {
    QString line = DateTimeToStr(ToDateTime(record.time)) + QStringLiteral("  ");
    // A type the console does not know gets no prefix and the bytes of the longest ID.
    int bytes = 12;
    switch (record.type) {
    case TAG_ISO18000_6B: line += QStringLiteral("1*"); bytes = 8; break;
    case TAG_GEN2_EPC: line += QStringLiteral("4*"); bytes = 12; break;
    case TAG_GEN2_TID: line += QStringLiteral("6*"); bytes = 8; break;
    default: break;
    }
    return line + BytesToHex(record.id, bytes, false);
}

void TForm1::BitBtn42Click(TObject *) {
    const uint8_t enable = RadioButton11->Checked() ? 1 : 0;
    AddResultLine(SetOLEnable(g_ReaderHandle, enable) == 0 ? QStringLiteral("Setup Off-Line Function Successfully !")
                                                          : QStringLiteral("Setup Off-Line Function Failedly !"));
}

void TForm1::BitBtn32Click(TObject *) {
    Memo2->Clear();
    std::array<OffLineRecord, READER_MAX_OFFLINE_RECORDS> records{};
    uint8_t more = 0;
    int32_t count = kOffLineAsked;
    // The status is not examined: what is listed follows from the count the library leaves.
    GetOLData(g_ReaderHandle, &more, &count, records.data());
    const int delivered = std::clamp<int32_t>(count, 0, READER_MAX_OFFLINE_RECORDS);
    // A record that is no valid date raises here: the lines before it stay, Label35 keeps its number.
    for (int i = 0; i < delivered; ++i) Memo2->Lines()->Add(OffLineLine(records[i]));
    Label35->SetCaption(QString::number(Memo2->Lines()->Count()));
}

void TForm1::BitBtn31Click(TObject *) { SaveWithBackup(*Memo2->Lines(), SaveDialog1); }

void TForm1::MenuItem2Click(TObject *) { Memo2->Clear(); }

void TForm1::BitBtn6Click(TObject *) {
    const TDateTime now = Now();
    ReaderDateTime t{};
    t.year = static_cast<uint32_t>(now.date().year());
    t.month = static_cast<uint8_t>(now.date().month());
    t.day = static_cast<uint8_t>(now.date().day());
    t.hour = static_cast<uint8_t>(now.time().hour());
    t.minute = static_cast<uint8_t>(now.time().minute());
    t.second = static_cast<uint8_t>(now.time().second());
    AddResultLine(SetReaderDateTime(g_ReaderHandle, &t) == 0
                      ? QStringLiteral("Setup Reader Date and Time Successfully !")
                      : QStringLiteral("Setup Reader Date and Time Failedly !"));
}

void TForm1::BitBtn30Click(TObject *) {
    ReaderDateTime t{};
    if (GetReaderDateTime(g_ReaderHandle, &t) != 0) {
        AddResultLine(QStringLiteral("Query Reader Date and Time Failedly !"));
        return;
    }
    // A clock that is no valid date raises before the panel changes or a line is logged.
    StatusBar1->Panels(3)->SetText(DateTimeToStr(ToDateTime(t)));
    AddResultLine(QStringLiteral("Query Reader Date and Time Successfully !"));
}

void TForm1::BitBtn11Click(TObject *) {
    uint8_t state = 0;
    const auto groups = RelayGroups(*this);
    for (size_t bit = 0; bit < groups.size(); ++bit)
        if (groups[bit]->ItemIndex() == kOn) state |= static_cast<uint8_t>(1u << bit);
    AddResultLine(SetRelayState(g_ReaderHandle, 0x0F, state) == 0 ? QStringLiteral("Setup Relay State Successfully !")
                                                                  : QStringLiteral("Setup Relay State Failedly !"));
}

void TForm1::BitBtn41Click(TObject *) {
    uint8_t state = 0;
    if (GetRelayState(g_ReaderHandle, &state) != 0) {
        AddResultLine(QStringLiteral("Query Relay State Failedly !"));
        return;
    }
    const auto groups = RelayGroups(*this);
    for (size_t bit = 0; bit < groups.size(); ++bit) groups[bit]->SetItemIndex(state & (1u << bit) ? kOn : kOff);
    AddResultLine(QStringLiteral("Query Realy State Successfully !"));
}
