// The "RF Parameter" tab: the Frequency page.
#include "Main.h"

#include <algorithm>
#include <cstdint>

namespace {

// The reader keeps the start frequency, in 10 kHz, less this.
constexpr int kFrequencyBase = 86000;
constexpr int kLowestStart = 86000;
constexpr int kHighestStart = 96000;
constexpr const char *kDefaultStart = "92000";

// The bit of channel n (counted from 1) in its byte of the hop set, by (n - 1) mod 8.
constexpr uint8_t ChannelBitMask[8] = {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80};

// Entries of the check list that have a bit in the hop set.
int HopEntries(const TCheckListBox *list) { return std::min(list->Count(), TForm1::HopChannelLimit); }

// The channel lists for a plan of `points` channels. Start and interval are read from their
// edits at every entry, so a bad text stops the rebuild part way, as the conversion error says.
void RebuildChannelLists(TForm1 &f, int points) {
    f.CheckListBox1->Clear();
    f.ComboBox13->Items()->Clear();
    for (int n = 1; n <= points; ++n) {
        f.CheckListBox1->Items()->Add("Freq " + IntToStr(n));
        // Channels past the hop set's room can be chosen as the fixed channel, never hopped over.
        if (n > TForm1::HopChannelLimit) f.CheckListBox1->SetItemEnabled(n - 1, false);
        const double start = EditNumber(f.Edit75);
        const double interval = EditNumber(f.Edit76);
        const double mhz = (start + interval * (n - 1)) / 100;
        f.ComboBox13->Items()->Add(IntToStr(n) + "----" + FloatToStr(mhz) + " MHz");
    }
}

ParaBytes HopSet(const TCheckListBox *list) {
    ParaBytes set(ParaHopChannels.Length, 0);
    for (int i = 0; i < HopEntries(list); ++i)
        if (list->Checked(i)) set[i / 8] |= ChannelBitMask[i % 8];
    return set;
}

void ShowHopSet(TCheckListBox *list, const ParaBytes &set) {
    for (int i = 0; i < HopEntries(list); ++i) list->SetChecked(i, (set[i / 8] & ChannelBitMask[i % 8]) != 0);
}

// The hop set list, its menu and the hop interval are in use exactly in hopping mode.
void FollowHopping(TForm1 &f) {
    const bool hopping = f.RadioButton12->Checked();
    f.CheckListBox1->SetEnabled(hopping);
    f.SelectAll->SetVisible(hopping);
    f.UnselectAll->SetVisible(hopping);
    f.TrackBar14->SetEnabled(hopping);
    f.Edit16->SetEnabled(hopping);
}

// The query's reading, shared with the silent load; a failed read of the fixed channel ends it.
void ReadFrequencyPage(TForm1 &f, ParaRoutine &r) {
    r.Read(ParaStartFrequency, [&](const ParaBytes &v) { ShowNumber(f.Edit75, Word16Value(v) + kFrequencyBase); });
    r.Read(ParaFrequencyInterval, [&](const ParaBytes &v) { ShowNumber(f.Edit76, v[0]); });
    r.Read(ParaFrequencyPoints, [&](const ParaBytes &v) {
        ShowNumber(f.Edit77, v[0]);
        RebuildChannelLists(f, v[0]);
    });
    r.Read(ParaHopInterval, [&](const ParaBytes &v) {
        // The track bar holds its own range: 0 shows as 5, 200 as 100.
        f.TrackBar14->SetPosition(v[0]);
        f.TrackBar14Change(f.TrackBar14);
    }, "Query Freq-Hopping Interval Parameter Failed ! !");
    int fixed = 0;
    if (!r.Read(ParaFixedChannel, [&](const ParaBytes &v) { fixed = v[0]; })) return;
    if (fixed != 0) {
        ShowChecked(f.RadioButton11, true);
        ShowIndex(f.ComboBox13, fixed - 1);
        return;
    }
    ShowChecked(f.RadioButton12, true);
    f.RadioButton12Click(f.RadioButton12);
    r.Read(ParaHopChannels, [&](const ParaBytes &v) { ShowHopSet(f.CheckListBox1, v); });
}

}  // namespace

void TForm1::BindFrequencyPage() {
    CheckBox1->OnClick = Bind(&TForm1::CheckBox1Click);
    Edit75->OnExit = Bind(&TForm1::Edit75Exit);
    for (TEdit *digits : {Edit75, Edit76, Edit77}) digits->OnKeyPress = Bind(&TForm1::Edit1KeyPress);
    RadioButton11->OnClick = Bind(&TForm1::RadioButton11Click);
    RadioButton12->OnClick = Bind(&TForm1::RadioButton12Click);
    TrackBar14->OnChange = Bind(&TForm1::TrackBar14Change);

    PopupMenu2 = NewPopupMenu(this, QStringLiteral("PopupMenu2"));
    SelectAll = AddMenuItem(PopupMenu2, QStringLiteral("SelectAll"), QStringLiteral("全选"), Bind(&TForm1::SelectAllClick));
    UnselectAll = AddMenuItem(PopupMenu2, QStringLiteral("UnselectAll"), QStringLiteral("全不选"), Bind(&TForm1::UnselectAllClick));
    CheckListBox1->SetPopupMenu(PopupMenu2);
}

void TForm1::SetupFrequencyParameter() {
    ParaRoutine r = Routine();
    if (CheckBox1->Checked()) {
        r.Write(ParaStartFrequency, Word16(EditNumber(Edit75) - kFrequencyBase));
        r.Write(ParaFrequencyInterval, EditByte(Edit76));
        r.Write(ParaFrequencyPoints, EditByte(Edit77));
    }
    r.Write(ParaHopInterval, static_cast<uint8_t>(TrackBar14->Position()), "Setup Freq-Hopping Parameter Failed !");
    uint8_t fixed = 0;   // 0 asks the reader to hop
    if (RadioButton12->Checked())
        r.Write(ParaHopChannels, HopSet(CheckListBox1));
    else
        fixed = IndexByte(ComboBox13, 1);   // no selection gives 0
    r.Write(ParaFixedChannel, fixed);
    r.Finish("Setup Frequency Parameter Successfully !", "Setup Frequency Parameter Failed !");
}

void TForm1::QueryFrequencyParameter() {
    ParaRoutine r = Routine();
    ReadFrequencyPage(*this, r);
    r.Finish("Query Frequency Parameter Successfully !", "Query Frequency Parameter Failed !");
}

void TForm1::LoadFrequencyParameter() {
    ParaRoutine r = SilentRoutine();
    ReadFrequencyPage(*this, r);
}

void TForm1::CheckFrequencyParameter() {
    ParaRoutine r = Routine();
    r.Read(ParaStartFrequency, {}, "Query Start Frequency Parameter Failed !");
    r.Read(ParaFrequencyInterval, {}, "Query Frequency Interval Parameter Failed !");
    r.Read(ParaFrequencyPoints, {}, "Query Frequency Points Parameter Failed !");
}

void TForm1::CheckBox1Click(TObject *) {
    for (TEdit *edit : {Edit75, Edit76, Edit77}) edit->SetEnabled(CheckBox1->Checked());
}

void TForm1::Edit75Exit(TObject *) {
    const int start = EditNumber(Edit75);
    if (start < kLowestStart || start > kHighestStart) Edit75->SetText(kDefaultStart);
}

void TForm1::RadioButton11Click(TObject *) {
    ComboBox13->SetEnabled(true);
    ComboBox13->SetItemIndex(0);
    FollowHopping(*this);
}

void TForm1::RadioButton12Click(TObject *) {
    ComboBox13->SetEnabled(false);
    ComboBox13->SetItemIndex(0);
    FollowHopping(*this);
}

void TForm1::TrackBar14Change(TObject *) { Edit16->SetText(IntToStr(TrackBar14->Position() * 10)); }

void TForm1::SelectAllClick(TObject *) {
    for (int i = 0; i < HopEntries(CheckListBox1); ++i) CheckListBox1->SetChecked(i, true);
}

void TForm1::UnselectAllClick(TObject *) {
    for (int i = 0; i < CheckListBox1->Count(); ++i) CheckListBox1->SetChecked(i, false);
}
