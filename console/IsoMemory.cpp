// ISO 18000-6B memory: read, write and lock bytes, and the multiple byte tab.
//
// Every operation acts on whatever tag the reader singles out, and every call hands back that
// tag's UID. Reader failures are silent; only a refusal made here before any call is logged.
#include "Main.h"

#include <algorithm>
#include <array>
#include <optional>

#include "Shared.h"
#include "WindowRules.h"

using console::CountingPattern;

namespace {

constexpr int kUidBytes = READER_ISO_UID_BYTES;
constexpr int kReadBytes = READER_ISO_READ_BYTES;   // the read buffer's room
constexpr int kMaxAddress = 256;                    // what the address edits allow
constexpr uint32_t kUserStart = 8;                  // the user area of the multiple byte tab
constexpr int kUserBytes = 216;

// The operation time with every piece the handler puts around the numbers, as the ISO lines
// differ from one another in the milliseconds piece too.
QString TimeText(const TForm1::OperationSpan &t, const char *head, const char *min, const char *sec, const char *ms,
                 const char *tail) {
    return QString::fromUtf8(head) + QString::number(t.minutes) + QString::fromUtf8(min) + QString::number(t.seconds) +
           QString::fromUtf8(sec) + QString::number(t.milliseconds) + QString::fromUtf8(ms) + QString::fromUtf8(tail);
}

QString UidText(const uint8_t *uid) { return TForm1::BytesToHex(uid, kUidBytes, true); }

// An address edit may hold a pasted negative number; its change rule lets nothing above 256 stay.
bool AddressOk(int address) { return address >= 0 && address <= kMaxAddress; }

enum class WriteOutcome { Refused, Failed, Written };

// The write half of "Write " and "Write and  Read": Memo4's bytes, at most 216, from byte 8.
WriteOutcome WriteMemoBytes(TForm1 &form, uint8_t *uid) {
    const std::optional<std::vector<uint8_t>> parsed = TForm1::ParseHexText(*form.Memo4->Lines());
    if (!parsed) {
        form.AddResultLine(QStringLiteral("Write refused: the data must be hex digits only !"));
        return WriteOutcome::Refused;
    }
    const size_t n = std::min<size_t>(parsed->size(), kUserBytes);
    std::array<uint8_t, kUserBytes> bytes{};
    std::copy_n(parsed->begin(), n, bytes.begin());
    return IsoWriteSingleTag(g_ReaderHandle, uid, kUserStart, static_cast<uint8_t>(n), bytes.data()) == 0
               ? WriteOutcome::Written
               : WriteOutcome::Failed;
}

// The read half of "Read " and "Write and  Read": the 216 bytes from byte 8, into `bytes`.
bool ReadUserArea(uint8_t *uid, uint8_t *bytes) {
    return IsoReadSingleTag(g_ReaderHandle, kUserStart, kUserBytes, uid, bytes) == 0;
}

}  // namespace

void TForm1::BindIsoMemoryPage() {
    // Operations
    BitBtn5->OnClick = Bind(&TForm1::BitBtn5Click);
    BitBtn3->OnClick = Bind(&TForm1::BitBtn3Click);
    BitBtn7->OnClick = Bind(&TForm1::BitBtn7Click);
    BitBtn44->OnClick = Bind(&TForm1::BitBtn44Click);
    BitBtn45->OnClick = Bind(&TForm1::BitBtn45Click);
    BitBtn46->OnClick = Bind(&TForm1::BitBtn46Click);

    // Shared input rules
    for (TEdit *edit : {Edit1, Edit2, Edit4, Edit6}) {
        edit->OnKeyPress = Bind(&TForm1::Edit1KeyPress);
        edit->OnChange = Bind(&TForm1::Edit1Change);
    }
    Memo4->OnKeyPress = Bind(&TForm1::Memo4KeyPress);

    // Pop-up menus of the two memos
    PopupMenu3 = NewPopupMenu(this, QStringLiteral("PopupMenu3"));
    N2 = AddMenuItem(PopupMenu3, QStringLiteral("N2"), QStringLiteral("Clear Dada"), Bind(&TForm1::N2Click));
    Memo4->SetPopupMenu(PopupMenu3);
    PopupMenu2 = NewPopupMenu(this, QStringLiteral("PopupMenu2"));
    N1 = AddMenuItem(PopupMenu2, QStringLiteral("N1"), QStringLiteral("Clear Data"), Bind(&TForm1::N1Click));
    Memo5->SetPopupMenu(PopupMenu2);
}

void TForm1::ShowIsoMemoryPage() {
    ComboBox13->Items()->BeginUpdate();
    ComboBox13->Items()->Clear();
    for (int i = 0; i < 256; ++i) ComboBox13->Items()->Add(ByteToHex(static_cast<uint8_t>(i)));
    ComboBox13->Items()->EndUpdate();
    ComboBox13->SetItemIndex(0);

    Memo4->Clear();
    Memo4->Lines()->Add(CountingPattern(kUserBytes));
    Memo5->Clear();
}

void TForm1::BitBtn5Click(TObject *) {
    const TDateTime start = Now();
    const int length = StrToInt(Edit2->Text());
    const int address = StrToInt(Edit1->Text());
    if (length < 0 || length > kReadBytes) {
        AddResultLine(QStringLiteral("Read refused: the length must be 0 to 256 !"));
        return;
    }
    if (!AddressOk(address)) {
        AddResultLine(QStringLiteral("Read refused: the address must be 0 to 256 !"));
        return;
    }

    uint8_t uid[kUidBytes] = {};
    uint8_t bytes[kReadBytes] = {};
    if (IsoReadSingleTag(g_ReaderHandle, static_cast<uint32_t>(address), static_cast<uint32_t>(length), uid, bytes) != 0)
        return;
    const OperationSpan t = OperationTime(start, Now());
    AddResultLine(QStringLiteral("Read Tag Successfully ! Tag ID is ： ") + UidText(uid) + QStringLiteral(" ! ") +
                  QStringLiteral("Address") + Edit1->Text() + QStringLiteral(" Data is ：") +
                  BytesToHex(bytes, length, true) + QStringLiteral(" ! ") +
                  TimeText(t, "Operation Time is ", " MIN ", " SEC ", " MS", " !"));
}

void TForm1::BitBtn3Click(TObject *) {
    // The item's index is the byte its text shows.
    const int index = ComboBox13->ItemIndex();
    if (index < 0) return;   // no byte chosen, only before the window is shown
    const uint8_t byte = static_cast<uint8_t>(index);
    const int address = StrToInt(Edit4->Text());
    if (!AddressOk(address)) {
        AddResultLine(QStringLiteral("Write refused: the address must be 0 to 256 !"));
        return;
    }

    uint8_t uid[kUidBytes] = {};
    if (IsoWriteSingleTag(g_ReaderHandle, uid, static_cast<uint32_t>(address), 1, &byte) != 0) return;
    AddResultLine(QStringLiteral("Write Tag Successfully ! Tag ID is ： ") + UidText(uid) + QStringLiteral("!"));
}

void TForm1::BitBtn7Click(TObject *) {
    const int address = StrToInt(Edit6->Text());
    if (!AddressOk(address)) {
        AddResultLine(QStringLiteral("Lock refused: the address must be 0 to 256 !"));
        return;
    }
    uint8_t uid[kUidBytes] = {};
    if (IsoLockTag(g_ReaderHandle, uid, static_cast<uint32_t>(address), READER_ISO_LOCK_BYTE) != 0) return;
    AddResultLine(QStringLiteral("Lock Tag Successfully ! "));
}

void TForm1::BitBtn44Click(TObject *) {
    const TDateTime start = Now();
    uint8_t uid[kUidBytes] = {};
    if (WriteMemoBytes(*this, uid) != WriteOutcome::Written) return;
    AddResultLine(QStringLiteral("Write Tag Successfully ! Tag ID is ") + UidText(uid) + QStringLiteral(" !"));
    const OperationSpan t = OperationTime(start, Now());
    AddResultLine(TimeText(t, "Operation Time is ", " min ", " sec ", "ms", "!"));
}

void TForm1::BitBtn45Click(TObject *) {
    const TDateTime start = Now();
    uint8_t uid[kUidBytes] = {};
    uint8_t bytes[kReadBytes] = {};
    if (!ReadUserArea(uid, bytes)) return;
    const OperationSpan t = OperationTime(start, Now());
    AddResultLine(QStringLiteral("Read Tag Successfully ! Tag ID is： ") + UidText(uid) + QStringLiteral(" ! "));
    Memo5->Lines()->Add(BytesToHex(bytes, kUserBytes, false));
    AddResultLine(TimeText(t, "Operation Time is ", " min ", " sec ", " ms", " !"));
}

void TForm1::BitBtn46Click(TObject *) {
    const TDateTime start = Now();
    // One UID buffer for both calls: the read's UID is the one shown.
    uint8_t uid[kUidBytes] = {};
    uint8_t bytes[kReadBytes] = {};
    if (WriteMemoBytes(*this, uid) != WriteOutcome::Written) return;
    if (!ReadUserArea(uid, bytes)) return;
    AddResultLine(QStringLiteral("Write/Read Tag Successfully ! Tag ID is： ") + UidText(uid) + QStringLiteral(" ! "));
    Memo5->Lines()->Add(BytesToHex(bytes, kUserBytes, false));
    const OperationSpan t = OperationTime(start, Now());
    AddResultLine(TimeText(t, "Operation Time is ", " min ", " secC ", "ms", "!"));
}

void TForm1::N2Click(TObject *) { Memo4->Clear(); }

void TForm1::N1Click(TObject *) { Memo5->Clear(); }
