// Tag identification: the repeated and one-shot identifications and the tag list.
#include "Main.h"

#include <QStringBuilder>

#include <algorithm>

#include "Shared.h"

namespace {

// The rows of IdentifyIntervals, and of everything else a repeated identification needs.
enum { kIso = 0, kEpc = 1, kTid = 2 };

// Keeps the tag list in one batch while a reply is counted in: one re-sort and one repaint
// however many records it holds.
class ListBatch {
public:
    explicit ListBatch(TListView *list) : list_(list) { list_->BeginUpdate(); }
    ~ListBatch() { list_->EndUpdate(); }
    ListBatch(const ListBatch &) = delete;
    ListBatch &operator=(const ListBatch &) = delete;

private:
    TListView *list_;
};

// A reply is usable when the call succeeded and its count fits the buffer; a count beyond it
// means the library broke its word, and nothing of it is read.
bool Usable(ReaderStatus status, uint8_t count) {
    return status == 0 && count > 0 && count <= READER_MAX_TAGS;
}

// The ID bytes a record really holds.
int IdLength(const TagRecord &record) {
    return std::min<int>(record.idLength, READER_MAX_ID_BYTES);
}

}  // namespace

struct TForm1::RepeatedIdentification {
    TRadioButton *single;
    TRadioButton *multiple;
    TEdit *count;
    TComboBox *interval;
    TBitBtn *start;
    TBitBtn *stop;
    TTimer *timer;
    TagType type;
    int idBytes;          // ID bytes shown and keyed
    QString singleText;   // follows the count in the single-tag line
};

void TForm1::BindIdentificationPage() {
    Timer1 = new TTimer(this);
    Timer3 = new TTimer(this);
    Timer4 = new TTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer3->setObjectName(QStringLiteral("Timer3"));
    Timer4->setObjectName(QStringLiteral("Timer4"));

    // ISO 18000-6B
    BitBtn1->OnClick = Bind(&TForm1::BitBtn1Cick);
    BitBtn10->OnClick = Bind(&TForm1::BitBtn10Click);
    Timer1->OnTimer = Bind(&TForm1::Timer1Timer);
    Edit3->OnKeyPress = Bind(&TForm1::Edit1KeyPress);
    // Gen2 EPC
    BitBtn13->OnClick = Bind(&TForm1::BitBtn13Click);
    BitBtn14->OnClick = Bind(&TForm1::BitBtn14Click);
    Timer3->OnTimer = Bind(&TForm1::Timer3Timer);
    Edit8->OnKeyPress = Bind(&TForm1::Edit1KeyPress);
    // Gen2 TID
    BitBtn4->OnClick = Bind(&TForm1::BitBtn4Click);
    BitBtn9->OnClick = Bind(&TForm1::BitBtn9Click);
    Timer4->OnTimer = Bind(&TForm1::Timer4Timer);
    Edit5->OnKeyPress = Bind(&TForm1::Edit1KeyPress);
    // Extended Function: one shot each
    BitBtn43->OnClick = Bind(&TForm1::BitBtn43Click);
    BitBtn51->OnClick = Bind(&TForm1::BitBtn51Click);

    // The tag list: one row per ID, kept in order of its text.
    ListView1->ClearColumns();
    ListView1->AddColumn(QStringLiteral("Tag ID"), 240, taLeftJustify);
    ListView1->AddColumn(QStringLiteral("Type"), 60, taCenter);
    ListView1->AddColumn(QStringLiteral("Antenna"), 60, taCenter);
    ListView1->AddColumn(QStringLiteral("Count"), 80, taCenter);
    ListView1->SetSortType(stText);
}

TForm1::RepeatedIdentification TForm1::Repeated(int row) {
    static const QString kIdText = QStringLiteral(" Tags Successfully ! ID is：");
    static const QString kTidText = QStringLiteral(" Tags Successfully ! TID is：");
    switch (row) {
    case kIso:
        return {RadioButton1, RadioButton2, Edit3, ComboBox3, BitBtn1, BitBtn10, Timer1, TAG_ISO18000_6B, 8, kIdText};
    case kEpc:
        return {RadioButton3, RadioButton4, Edit8, ComboBox5, BitBtn13, BitBtn14, Timer3, TAG_GEN2_EPC, 12, kIdText};
    default:
        return {RadioButton5, RadioButton6, Edit5, ComboBox15, BitBtn4, BitBtn9, Timer4, TAG_GEN2_TID, 8, kTidText};
    }
}

void TForm1::BitBtn1Cick(TObject *) { StartRepeated(kIso); }
void TForm1::BitBtn13Click(TObject *) { StartRepeated(kEpc); }
void TForm1::BitBtn4Click(TObject *) { StartRepeated(kTid); }
void TForm1::BitBtn10Click(TObject *) { StopRepeated(kIso); }
void TForm1::BitBtn14Click(TObject *) { StopRepeated(kEpc); }
void TForm1::BitBtn9Click(TObject *) { StopRepeated(kTid); }
void TForm1::Timer1Timer(TObject *) { TickRepeated(kIso); }
void TForm1::Timer3Timer(TObject *) { TickRepeated(kEpc); }
void TForm1::Timer4Timer(TObject *) { TickRepeated(kTid); }

void TForm1::StartRepeated(int row) {
    const RepeatedIdentification r = Repeated(row);
    // A run of one stays startable; a longer run can only be stopped.
    if (StrToInt(r.count->Text()) > 1) {
        r.start->SetEnabled(false);
        r.stop->SetEnabled(true);
    }
    const int index = std::clamp(r.interval->ItemIndex(), 0, 6);
    r.timer->SetInterval(IdentifyIntervals[row][index]);
    r.timer->SetEnabled(true);
}

void TForm1::TickRepeated(int row) {
    const RepeatedIdentification r = Repeated(row);
    // Off while the reader is asked, so that a slow call never stacks ticks up.
    r.timer->SetEnabled(false);

    TagRecord records[READER_MAX_TAGS] = {};
    if (r.single->Checked()) {
        uint8_t count = 0;
        const ReaderStatus status = IdentifySingleTagEx(g_ReaderHandle, r.type, &count, records);
        if (Usable(status, count)) {
            QString message = QStringLiteral("Identify ") + QString::number(count) + r.singleText;
            for (int i = 0; i < count; ++i)
                message += BytesToHex(records[i].id, r.idBytes, true) + QStringLiteral("; ");
            AddResultLine(message);
        }
    }
    if (r.multiple->Checked()) {
        uint8_t count = 0;
        const ReaderStatus status = IdentifyMultipleTagEx(g_ReaderHandle, r.type, &count, records);
        if (Usable(status, count)) {
            AddResultLine(QLatin1String("Identify ") % QString::number(count) % QLatin1String(" Tags Successfully ! "));
            ListBatch batch(ListView1);
            for (int i = 0; i < count; ++i) AddTagToList(records[i], BytesToHex(records[i].id, r.idBytes, true));
        }
        StatusBar1->Panels(2)->SetText(console::TagCountText(QStringLiteral("Tag Count："), ListView1->Count()));
    }

    // Read again, so that a count typed during the run counts.
    const int n = StrToInt(r.count->Text());
    if (n > 1) {
        r.count->SetText(QString::number(n - 1));
        r.timer->SetEnabled(true);
    } else {
        r.start->SetEnabled(true);
        r.stop->SetEnabled(false);
    }
}

void TForm1::StopRepeated(int row) {
    const RepeatedIdentification r = Repeated(row);
    r.timer->SetEnabled(false);
    r.start->SetEnabled(true);
    r.stop->SetEnabled(false);
}

void TForm1::BitBtn43Click(TObject *) {
    // The EPC length box is shown but never read: always 6 words, keyed on 12 bytes.
    IdentifyOnce(TAG_GEN2_EPC, 6, RadioButton13->Checked(), RadioButton14->Checked(),
                 QStringLiteral(" Tags Successfully ! EPC Is："), 12);
}

void TForm1::BitBtn51Click(TObject *) {
    const int words = std::clamp(ComboBox21->ItemIndex(), 0, 8) + 4;
    IdentifyOnce(TAG_GEN2_TID, static_cast<uint8_t>(words), RadioButton15->Checked(), RadioButton16->Checked(),
                 QStringLiteral(" Tags Successfully  ! TID Is："), 0);
}

// keyBytes 0 keys each row on the record's own ID length.
void TForm1::IdentifyOnce(TagType type, uint8_t words, bool single, bool multiple, const QString &singleText,
                          int keyBytes) {
    TagRecord records[READER_MAX_TAGS] = {};
    if (single) {
        uint8_t count = 0;
        const ReaderStatus status = IdentifySingleTagVarEx(g_ReaderHandle, type, words, &count, records);
        if (Usable(status, count)) {
            QString message = QStringLiteral("Identify ") + QString::number(count) + singleText;
            for (int i = 0; i < count; ++i)
                message += BytesToHex(records[i].id, IdLength(records[i]), true) + QStringLiteral("; ");
            AddResultLine(message);
        }
    }
    if (!multiple) return;

    uint8_t count = 0;
    const ReaderStatus status = IdentifyMultipleTagVarEx(g_ReaderHandle, type, words, &count, records);
    if (Usable(status, count)) {
        AddResultLine(QLatin1String("Identify ") % QString::number(count) % QLatin1String(" Tags Successfully ! "));
        ListBatch batch(ListView1);
        for (int i = 0; i < count; ++i) {
            const int bytes = keyBytes > 0 ? keyBytes : IdLength(records[i]);
            AddTagToList(records[i], BytesToHex(records[i].id, bytes, true));
        }
    }
    StatusBar1->Panels(2)->SetText(console::TagCountText(QStringLiteral("Tag Count ："), ListView1->Count()));
}

void TForm1::AddTagToList(const TagRecord &record, const QString &key) {
    // Keys are unique in the list, so the index finds the one row that a search from the last
    // row would stop at, without walking a list of many thousands.
    if (TListItem *row = ListView1->FindCaption(key)) {
        row->SetSubItem(2, QString::number(StrToInt(row->SubItem(2)) + 1));
        return;
    }
    // A new row: type and antenna are those of this first sighting and never change.
    ListView1->Add(key, {QString::number(record.type), QString::number(record.antenna), QStringLiteral("1")});
}
