// Gen2 memory: read and write words, the content list, the EPC length and the multi-word tab.
//
// Every operation acts on whatever tag the reader singles out; the console names no tag. Limits
// that the buffers or the one-byte arguments impose are checked before any call, and a refusal is
// one log line that says what was wrong.
#include "Main.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>

#include "Shared.h"
#include "WindowRules.h"

using console::CountingPattern;
using console::kScratchBytes;
using console::kTail0;
using console::kTail1;
using console::TimePieces;

namespace {

// Read counts are checked against this before the call, so the words shown never run past the read
// buffer.
constexpr int kMaxReadWords = READER_GEN2_READ_BYTES / 2;   // the read buffer's room
// WriteMemoWords refuses more words than this, and its zero-filled data array holds exactly this
// many words.
constexpr int kMaxWriteWords = 32;                          // data passed per multi-word write
// The address goes to the library as one byte, so a larger value would wrap; both handlers refuse
// it first.
constexpr int kMaxAddress = 255;                            // the address is one byte

// Rooms of the content list record's areas, in words.
constexpr int kEpcAreaWords = sizeof(ContentListRecord::epc) / 2;
// Button6Click checks wanted counts against these rooms, and its display never shows more words
// than a room holds.
constexpr int kTidAreaWords = sizeof(ContentListRecord::tid) / 2;
constexpr int kUserAreaWords = sizeof(ContentListRecord::user) / 2;

// Bank numbers for the two multi-word areas; BitBtn15Click reaches bank 1 with ComboBox4 item
// index 0.
constexpr uint8_t kBankEpc = 1;
constexpr uint8_t kBankUser = 3;

// The fixed areas of the multi-word tab, by the item index of its combos ("EPC", "USER").
struct MultiWordArea {
    // Memory bank that the fixed area lies in.
    MemoryBank bank;
    // Word address where the area starts.
    uint8_t address;
    // Words read back into Memo7 by ReadAreaIntoMemo; writes take their count from Memo6 instead.
    uint8_t readWords;
};
// Item 0 is EPC from word 2 for 6 words; item 1 is USER from word 0 for 8 words.
constexpr MultiWordArea kMultiWordAreas[] = {{kBankEpc, 2, 6}, {kBankUser, 0, 8}};

const MultiWordArea &AreaOf(const TComboBox *combo) {
    // Any item index but 1, including -1 when nothing is selected, falls back to the EPC area.
    return kMultiWordAreas[combo->ItemIndex() == 1 ? 1 : 0];
}

// One upper-case hex digit as a nibble.
uint8_t Nibble(QChar c) {
    // The caller must pass '0' to '9' or 'A' to 'F'. Codes below 58 are digits, so '7' (55) gives
    // 7 and 'B' (66) gives 11.
    const auto code = static_cast<uint8_t>(c.unicode());
    return static_cast<uint8_t>(code < 58 ? code - 48 : code - 55);
}

}  // namespace

// Wires this page's controls to their handlers and builds the pop-up menus of Memo6 and Memo7.
void TForm1::BindGen2MemoryPage() {
    // Operations
    BitBtn15->OnClick = Bind(&TForm1::BitBtn15Click);
    // The handler's name is used exactly as it is declared.
    BitBtn16->OnClick = Bind(&TForm1::BitBtn16Cick);
    Button6->OnClick = Bind(&TForm1::Button6Click);
    Button5->OnClick = Bind(&TForm1::Button5Click);
    BitBtn47->OnClick = Bind(&TForm1::BitBtn47Click);
    BitBtn48->OnClick = Bind(&TForm1::BitBtn48Click);
    BitBtn49->OnClick = Bind(&TForm1::BitBtn49Click);

    // Control rules
    ComboBox4->OnChange = Bind(&TForm1::ComboBox4Change);
    ComboBox18->OnChange = Bind(&TForm1::ComboBox18Change);
    Edit9->OnExit = Bind(&TForm1::Edit9Exit);
    Edit7->OnExit = Bind(&TForm1::Edit7Exit);
    CheckBox7->OnClick = Bind(&TForm1::CheckBox7Click);
    CheckBox6->OnClick = Bind(&TForm1::CheckBox6Click);
    CheckBox9->OnClick = Bind(&TForm1::CheckBox9Click);
    CheckBox10->OnClick = Bind(&TForm1::CheckBox10Click);

    // Shared input rules
    for (TEdit *digits : {Edit10, Edit13, Edit23, Edit7, Edit9, Edit11, Edit24, Edit25, Edit26})
        digits->OnKeyPress = Bind(&TForm1::Edit1KeyPress);
    Edit10->OnChange = Bind(&TForm1::Edit1Change);
    Edit23->OnChange = Bind(&TForm1::Edit17Change);
    Edit11->OnChange = Bind(&TForm1::Edit17Change);
    Memo6->OnKeyPress = Bind(&TForm1::Memo4KeyPress);

    // Pop-up menus of the two memos
    PopupMenu4 = NewPopupMenu(this, QStringLiteral("PopupMenu4"));
    N3 = AddMenuItem(PopupMenu4, QStringLiteral("N3"), QStringLiteral("Clear Data"), Bind(&TForm1::N3Click));
    Memo6->SetPopupMenu(PopupMenu4);
    PopupMenu5 = NewPopupMenu(this, QStringLiteral("PopupMenu5"));
    N4 = AddMenuItem(PopupMenu5, QStringLiteral("N4"), QStringLiteral("Clear Data"), Bind(&TForm1::N4Click));
    Memo7->SetPopupMenu(PopupMenu5);
}

// Returns nullopt only for a character that is not a hex digit. An empty memo gives an empty
// vector.
std::optional<std::vector<uint8_t>> TForm1::ParseHexText(const TStrings &lines) {
    QString text;
    // Lines are joined with nothing between them, so a value split over two lines reads as one run
    // of digits.
    for (int i = 0; i < lines.Count(); ++i) text += lines.Strings(i);
    // The key rule stops typing, not pasting or dropping: anything but hex digits is refused
    // here, so that no pasted blank or letter becomes a byte.
    for (const QChar c : text)
        if (!std::isxdigit(static_cast<unsigned char>(c.unicode() < 128 ? c.unicode() : 0))) return std::nullopt;
    // An odd trailing digit is dropped. For example, "A1B" gives the one byte 0xA1.
    std::vector<uint8_t> bytes(static_cast<size_t>(text.size() / 2));
    for (size_t i = 0; i < bytes.size(); ++i) {
        // The text is upper-cased because Nibble reads only the upper-case letters.
        const int high = Nibble(text[qsizetype(2 * i)].toUpper());
        const int low = Nibble(text[qsizetype(2 * i + 1)].toUpper());
        bytes[i] = static_cast<uint8_t>(high * 16 + low);
    }
    return bytes;
}

// Splits the time between two moments into minutes, seconds and milliseconds.
TForm1::OperationSpan TForm1::OperationTime(const TDateTime &start, const TDateTime &end) {
    // A clock that went back gives 0 rather than a negative time.
    const qint64 elapsed = std::max<qint64>(0, start.msecsTo(end));
    OperationSpan t;
    // Whole hours are dropped. For example, 3,723,456 ms gives 2 min, 3 sec and 456 ms.
    t.minutes = static_cast<int>((elapsed / 60000) % 60);
    t.seconds = static_cast<int>((elapsed % 60000) / 1000);
    t.milliseconds = static_cast<int>(elapsed % 1000);
    return t;
}

// Reads count words from the bank chosen in ComboBox4, starting at Edit10's address. The limits
// are checked before the reader is called.
void TForm1::BitBtn15Click(TObject *) {
    const TDateTime start = Now();
    // The access password is sent only while CheckBox7 is ticked; otherwise it is 0.
    const uint32_t password = CheckBox7->Checked() ? static_cast<uint32_t>(StrToInt(Edit23->Text())) : 0;
    const auto bank = static_cast<MemoryBank>(ComboBox4->ItemIndex() + 1);
    const int address = StrToInt(Edit10->Text());
    const int count = StrToInt(Edit13->Text());
    // A count of 0 passes this check and the read is still made.
    if (count < 0 || count > kMaxReadWords) {
        AddResultLine(QStringLiteral("Read refused: the word count must be 0 to 64 !"));
        return;
    }
    if (address < 0 || address > kMaxAddress) {
        AddResultLine(QStringLiteral("Read refused: the address must be 0 to 255 !"));
        return;
    }

    uint8_t words[READER_GEN2_READ_BYTES] = {};
    uint8_t scratch[kScratchBytes] = {};
    // A nonzero status ends the handler with no log line.
    if (Gen2ReadTagWithEpc(g_ReaderHandle, password, bank, static_cast<uint8_t>(address),
                           static_cast<uint8_t>(count), words, kTail1, kTail0, scratch) != 0)
        return;
    const OperationSpan t = OperationTime(start, Now());
    // Only count * 2 bytes of the zeroed buffer are shown.
    AddResultLine(QStringLiteral("Read Tag Successfully ! Address") + Edit10->Text() + QStringLiteral(" Data is：") +
                  BytesToHex(words, count * 2, true) + QStringLiteral("!") +
                  TimePieces(t, "Operation Time is", " min", " sec", "!"));
}

// Writes one word, made from Edit7's four hex characters, to the bank of ComboBox11 at Edit9's
// address.
void TForm1::BitBtn16Cick(TObject *) {
    const TDateTime start = Now();
    const auto bank = static_cast<MemoryBank>(ComboBox11->ItemIndex() + 1);
    const int address = StrToInt(Edit9->Text());
    if (address < 0 || address > kMaxAddress) {
        AddResultLine(QStringLiteral("Write refused: the address must be 0 to 255 !"));
        return;
    }
    const uint32_t password = CheckBox6->Checked() ? static_cast<uint32_t>(StrToInt(Edit11->Text())) : 0;

    // Four characters make the word; a missing one (the write pressed by a key before Edit7Exit
    // could insist on four) counts as a 0 nibble.
    const QString word = Edit7->Text();
    // For example, "1A" gives the nibbles 1, A, 0, 0 and so writes the bytes 0x1A and 0x00.
    uint8_t nibbles[4] = {};
    for (int i = 0; i < 4 && i < word.size(); ++i) nibbles[i] = Nibble(word[i]);
    // The first two characters form the byte sent first.
    const uint8_t bytes[2] = {static_cast<uint8_t>(nibbles[0] * 16 + nibbles[1]),
                              static_cast<uint8_t>(nibbles[2] * 16 + nibbles[3])};

    uint8_t scratch[kScratchBytes] = {};
    // The word count is fixed at 1, which matches the two bytes built above.
    if (Gen2WriteTagWithEpc(g_ReaderHandle, password, bank, static_cast<uint8_t>(address), 1, bytes, kTail1, kTail0,
                            scratch) != 0)
        return;
    const OperationSpan t = OperationTime(start, Now());
    AddResultLine(TimePieces(t, "Write Tag Successfully ! Operatiom Time is ", " min ", " sec ", "！"));
}

// Asks the reader for the chosen EPC, TID and USER areas in one call and logs each area as hex.
void TForm1::Button6Click(TObject *) {
    const TDateTime start = Now();
    const bool epc = CheckBox8->Checked();
    const bool tid = CheckBox9->Checked();
    const bool user = CheckBox10->Checked();
    // All three counts are converted, the unwanted areas' too.
    const int epcWords = StrToInt(Edit24->Text());
    const int tidWords = StrToInt(Edit25->Text());
    const int userWords = StrToInt(Edit26->Text());
    struct Room {
        bool wanted;
        int words;
        int room;
        const char *refusal;
    };
    const Room rooms[] = {
        {epc, epcWords, kEpcAreaWords, "Content list refused: the EPC word count must be 0 to 15 !"},
        {tid, tidWords, kTidAreaWords, "Content list refused: the TID word count must be 0 to 6 !"},
        {user, userWords, kUserAreaWords, "Content list refused: the USER word count must be 0 to 32 !"},
    };
    for (const Room &r : rooms) {
        // Only wanted areas are checked against their rooms.
        if (r.wanted && (r.words < 0 || r.words > r.room)) {
            AddResultLine(QString::fromUtf8(r.refusal));
            return;
        }
    }

    ContentListRecord record{};
    // Bit 1 is EPC, bit 2 is TID and bit 4 is USER. For example, EPC and USER give 5.
    record.flags = static_cast<uint8_t>((epc ? 1 : 0) | (tid ? 2 : 0) | (user ? 4 : 0));
    record.epcWords = static_cast<uint8_t>(epcWords);
    record.tidWords = static_cast<uint8_t>(tidWords);
    record.userWords = static_cast<uint8_t>(userWords);
    if (Gen2TagContentList(g_ReaderHandle, &record) != 0) {
        AddResultLine(QStringLiteral("Read Tag Failedly !"));
        return;
    }
    const OperationSpan t = OperationTime(start, Now());

    // What the library left in the record is shown, but never more than an area holds.
    auto area = [](const uint8_t *bytes, uint8_t words, int room) {
        return BytesToHex(bytes, std::min<int>(words, room) * 2, true);
    };
    QString line = QStringLiteral("Read Tag Successfully ! ");
    // The flags are read back after the call, so an area appears only if the record still flags
    // it.
    if (record.flags & 1)
        line += QStringLiteral("EPC Code is：") + area(record.epc, record.epcWords, kEpcAreaWords) + QStringLiteral("!");
    if (record.flags & 2)
        line += QStringLiteral("TID Code is: ") + area(record.tid, record.tidWords, kTidAreaWords) + QStringLiteral("!");
    if (record.flags & 4)
        line += QStringLiteral("User Data is:  ") + area(record.user, record.userWords, kUserAreaWords) +
                QStringLiteral("!");
    AddResultLine(line + TimePieces(t, "Operation Time is", " min", " sec", "!"));
}

// Item index 0 asks for 6 words. With no item selected, the index is -1 and 5 words are asked for.
void TForm1::Button5Click(TObject *) {
    const auto words = static_cast<uint8_t>(ComboBox14->ItemIndex() + 6);
    AddResultLine(InitGen2Tag(g_ReaderHandle, words) == 0 ? QStringLiteral("Initialize Tag Successfully !")
                                                          : QStringLiteral("Initialize Tag Failedly !"));
}

namespace {

// The write half of "Write" and "Write And Read": Memo6's words to the area of ComboBox18.
// A refusal is logged here; a failure is not, as each caller shows it its own way.
enum class WriteOutcome { Refused, Failed, Written };

// Takes its word count from Memo6 and its bank and address from the area fixed for ComboBox18's
// item. The password is always 0.
WriteOutcome WriteMemoWords(TForm1 &form) {
    const std::optional<std::vector<uint8_t>> parsed = TForm1::ParseHexText(*form.Memo6->Lines());
    if (!parsed) {
        form.AddResultLine(QStringLiteral("Write refused: the data must be hex digits only !"));
        return WriteOutcome::Refused;
    }
    const std::vector<uint8_t> &bytes = *parsed;
    // An odd trailing byte is not written. An empty memo makes a write of 0 words.
    const size_t words = bytes.size() / 2;
    if (words > static_cast<size_t>(kMaxWriteWords)) {
        form.AddResultLine(QStringLiteral("Write refused: at most 32 words (64 bytes) at a time !"));
        return WriteOutcome::Refused;
    }
    // The data array is zero-filled and sized for the largest write. The refusal above keeps
    // copy_n inside it.
    std::array<uint8_t, kMaxWriteWords * 2> data{};
    std::copy_n(bytes.begin(), words * 2, data.begin());
    const MultiWordArea &area = AreaOf(form.ComboBox18);
    uint8_t scratch[kScratchBytes] = {};
    return Gen2WriteTagWithEpc(g_ReaderHandle, 0, area.bank, area.address, static_cast<uint8_t>(words), data.data(),
                               kTail1, kTail0, scratch) == 0
               ? WriteOutcome::Written
               : WriteOutcome::Failed;
}

// The read half of "Read" and "Write And Read": the area of ComboBox19 as a new last line of Memo7.
bool ReadAreaIntoMemo(TForm1 &form) {
    // The read covers the fixed readWords of the area, so for EPC it returns 12 bytes.
    const MultiWordArea &area = AreaOf(form.ComboBox19);
    // The buffer is zeroed, and a failure returns before Memo7 is touched.
    uint8_t data[READER_GEN2_READ_BYTES] = {};
    uint8_t scratch[kScratchBytes] = {};
    if (Gen2ReadTagWithEpc(g_ReaderHandle, 0, area.bank, area.address, area.readWords, data, kTail1, kTail0,
                           scratch) != 0)
        return false;
    form.Memo7->Lines()->Add(TForm1::BytesToHex(data, area.readWords * 2, false));
    return true;
}

}  // namespace

// Write only; a refusal has already been logged by WriteMemoWords.
void TForm1::BitBtn47Click(TObject *) {
    const TDateTime start = Now();
    switch (WriteMemoWords(*this)) {
    case WriteOutcome::Refused:
        return;
    case WriteOutcome::Failed:
        AddResultLine(QStringLiteral("Write Tag Failedly ! "));
        return;
    case WriteOutcome::Written:
        break;
    }
    const OperationSpan t = OperationTime(start, Now());
    AddResultLine(QStringLiteral("Write Tag Successfully ! ") +
                  TimePieces(t, "Operation Time is ", " min ", " sec ", "!"));
}

// A failed read logs nothing.
void TForm1::BitBtn48Click(TObject *) {
    const TDateTime start = Now();
    if (!ReadAreaIntoMemo(*this)) return;
    const OperationSpan t = OperationTime(start, Now());
    AddResultLine(TimePieces(t, "Read Tag Successfully ! Operation Time is ", " min", " sec", "!"));
}

// The read runs only after the write succeeds, and the logged time covers both calls.
void TForm1::BitBtn49Click(TObject *) {
    const TDateTime start = Now();
    // A refusal or a failure ends the handler here without a log line.
    if (WriteMemoWords(*this) != WriteOutcome::Written) return;
    if (!ReadAreaIntoMemo(*this)) return;
    const OperationSpan t = OperationTime(start, Now());
    AddResultLine(TimePieces(t, "Write/Read Tag Successfully ! Operation Time is ", " min ", " sec ", "!"));
}

// Presets match the multi-word EPC area: address 2 with 6 words. Any other bank gets address 0
// with 4 words.
void TForm1::ComboBox4Change(TObject *) {
    const bool epc = ComboBox4->ItemIndex() == 0;
    Edit10->SetText(epc ? QStringLiteral("2") : QStringLiteral("0"));
    Edit13->SetText(epc ? QStringLiteral("6") : QStringLiteral("4"));
}

void TForm1::ComboBox18Change(TObject *) {
    Memo6->Clear();
    // The pattern's argument is 63 for USER and 12 for EPC.
    Memo6->Lines()->Add(CountingPattern(ComboBox18->ItemIndex() == 1 ? 63 : 12));
}

void TForm1::Edit9Exit(TObject *) {
    int address = 0;
    // Text that does not parse, or a value below 2, becomes 2. Values above 255 are kept here and
    // refused when the write is made.
    if (!TryStrToInt(Edit9->Text(), address) || address < 2) Edit9->SetText(QStringLiteral("2"));
}

void TForm1::Edit7Exit(TObject *) {
    // Focus returns to Edit7 until it holds at least four characters.
    if (Edit7->Text().size() < 4) Edit7->SetFocus();
}

// The password box is enabled only while it is used, and it takes focus so the password can be
// typed at once.
void TForm1::CheckBox7Click(TObject *) {
    Edit23->SetEnabled(CheckBox7->Checked());
    if (CheckBox7->Checked()) Edit23->SetFocus();
}

void TForm1::CheckBox6Click(TObject *) {
    Edit11->SetEnabled(CheckBox6->Checked());
    if (CheckBox6->Checked()) Edit11->SetFocus();
}

// This enables Edit25, the TID word count.
void TForm1::CheckBox9Click(TObject *) { Edit25->SetEnabled(CheckBox9->Checked()); }

// This enables Edit26, the USER word count.
void TForm1::CheckBox10Click(TObject *) { Edit26->SetEnabled(CheckBox10->Checked()); }

void TForm1::N3Click(TObject *) { Memo6->Clear(); }

void TForm1::N4Click(TObject *) { Memo7->Clear(); }
