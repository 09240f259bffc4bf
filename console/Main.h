// The console's main window: the link to the reader, the result log and the frame that the
// tag pages live in.
//
// The controls come from resources/console.ui; TForm1 inherits the generated Ui::Form1, so every
// control is a member under its designer name (ComboBox1, Memo1, StatusBar1 ...).
//
// Group boxes of the pages (objectName, caption, page):
//   GroupBox4   "Identification"       ISO18000-6B Function / Basic Function   (TabSheet11)
//   GroupBox1   "Read Operation"       ISO18000-6B Function / Basic Function
//   GroupBox3   "Write Operation"      ISO18000-6B Function / Basic Function
//   GroupBox5   "LOCK Operation"       ISO18000-6B Function / Basic Function
//   GroupBox7   "EPC Identification"   GEN2 Function / Basic Function          (TabSheet4)
//   GroupBox11  "TID Identification"   GEN2 Function / Basic Function
//   GroupBox8   "Read Operation"       GEN2 Function / Basic Function
//   GroupBox9   "Write Operation"      GEN2 Function / Basic Function
//   GroupBox12  "EPC Identification"   GEN2 Function / Extended Function       (TabSheet9)
//   GroupBox16  "TID Identification"   GEN2 Function / Extended Function
//   GroupBox17  "Content List"         GEN2 Function / Extended Function
//   GroupBox6   "Epc Length"           GEN2 Function / Extended Function
//   GroupBox14  "Access Password"      GEN2 Function / Security Function       (TabSheet5)
//   GroupBox15  "Kill  Password"       GEN2 Function / Security Function
//   GroupBox13  "EAS Function"         GEN2 Function / Security Function
//   GroupBox10  "LOCK Operation"       GEN2 Function / Security Function
//   GroupBox18  "Off-Line Setting"     Off-Line Function                       (TabSheet3)
// Tabs whose controls lie on the page itself: TabSheet12 (ISO Multiple Byte Operation),
// TabSheet13 (GEN2 Multiple Byte Operation), TabSheet7 (ID Match), TabSheet8 (I/O Operation).
// The lower right corner of every page, about 100 x 40 pixels, belongs to the Quit button.
//
// A page joins the frame like this:
// - its controls go into the .ui, inside their group box where the page has groups;
// - its operation buttons join the link-bound set by name alone (see kLinkBoundButtons in
//   Main.cpp), so Connect enables them and Disconnect and Reset disable them;
// - its handlers are bound in its own Bind...Page() routine, called by the constructor;
// - what the window's show handler prepares for it is done by FormShow, through the page's own
//   Show...Page() routine where it has one;
// - where Enter must not fall on whichever default button comes first, its group box or page
//   names the one it clicks (DefaultButton in the .ui).
#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "Reader.h"
#include "Vcl.h"
#include "ui_console.h"

// The open link's handle; written only by OpenReader, never cleared.
extern ReaderHandle g_ReaderHandle;

class TForm1 : public TForm, public Ui::Form1 {
    Q_OBJECT
public:
    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    // The reader address Edit18 gets whenever TCP/IP is chosen.
    static constexpr const char *kDefaultReaderAddress = "192.168.1.200";

    // ---- Frame: show, link, log ----
    void FormShow(TObject *Sender);
    void Button1Click(TObject *Sender);    // Connect
    void Button2Click(TObject *Sender);    // Disconnect
    void Button3Click(TObject *Sender);    // Reset Reader
    void BitBtn8Click(TObject *Sender);    // Quit, on all three Quit buttons
    void BitBtn2Click(TObject *Sender);    // Clear Info
    void ComboBox12Change(TObject *Sender);
    void ComboBox1Change(TObject *Sender);
    void PageControl1Change(TObject *Sender);

    // Appends one numbered, time-stamped line to the result log (Memo1); its Tag holds the next
    // number. After line 1001 the log starts again at 1.
    void AddResultLine(const QString &message);
    static QString ByteToHex(uint8_t value);
    // The first count bytes as hex; spaced puts two blanks after every byte, the last one too.
    static QString BytesToHex(const uint8_t *bytes, int count, bool spaced);

    void EnableReaderControls();
    void DisableReaderControls();
    const std::vector<TButton *> &LinkBoundButtons() const { return linkBound_; }

    // Shared input rules for the number edits and hex memos of the pages.
    void Edit1KeyPress(TObject *Sender, char &Key);   // digits and backspace only
    void Edit1Change(TObject *Sender);                // above 256 or no number: "8"
    void Edit17Change(TObject *Sender);               // above 65535: "0"; no number: error box
    void Memo4KeyPress(TObject *Sender, char &Key);   // hex digits, a-f to A-F, backspace

    // ---- Tag identification ----
    void BindIdentificationPage();
    // Repeated identifications: ISO 18000-6B (Timer1), Gen2 EPC (Timer3), Gen2 TID (Timer4).
    void BitBtn1Cick(TObject *Sender);     // ISO Start; the name has always lacked its "l"
    void BitBtn13Click(TObject *Sender);   // EPC Start
    void BitBtn4Click(TObject *Sender);    // TID Start
    void BitBtn10Click(TObject *Sender);   // ISO Stop
    void BitBtn14Click(TObject *Sender);   // EPC Stop
    void BitBtn9Click(TObject *Sender);    // TID Stop
    void Timer1Timer(TObject *Sender);
    void Timer3Timer(TObject *Sender);
    void Timer4Timer(TObject *Sender);
    // One-shot identifications with a variable ID length (Extended Function).
    void BitBtn43Click(TObject *Sender);   // EPC
    void BitBtn51Click(TObject *Sender);   // TID

    // Timer interval in ms by interval list index; rows ISO, EPC, TID. "10ms" is 20 on purpose.
    static constexpr int IdentifyIntervals[3][7] = {
        {20, 20, 50, 100, 200, 500, 1000},
        {20, 20, 50, 100, 200, 500, 1000},
        {20, 20, 50, 100, 200, 500, 1000},
    };
    // Made in BindIdentificationPage, off until a Start.
    TTimer *Timer1 = nullptr;
    TTimer *Timer3 = nullptr;
    TTimer *Timer4 = nullptr;

private:
    struct RepeatedIdentification;
    RepeatedIdentification Repeated(int row);
    void StartRepeated(int row);
    void TickRepeated(int row);
    void StopRepeated(int row);
    void IdentifyOnce(TagType type, uint8_t words, bool single, bool multiple, const QString &singleText,
                      int keyBytes);
    // Counts a sighting: raises the row of key by one, or adds a row for it.
    void AddTagToList(const TagRecord &record, const QString &key);

public:

    // ---- Gen2 memory ----
    void BindGen2MemoryPage();
    void BitBtn15Click(TObject *Sender);     // read words
    void BitBtn16Cick(TObject *Sender);      // write one word
    void Button6Click(TObject *Sender);      // content list
    void Button5Click(TObject *Sender);      // EPC length
    void BitBtn47Click(TObject *Sender);     // multi-word write
    void BitBtn48Click(TObject *Sender);     // multi-word read
    void BitBtn49Click(TObject *Sender);     // multi-word write, then read back
    void ComboBox4Change(TObject *Sender);   // address and length for the bank
    void ComboBox18Change(TObject *Sender);  // Memo6 gets the area's pattern
    void Edit9Exit(TObject *Sender);         // write address at least 2
    void Edit7Exit(TObject *Sender);         // the focus stays until four characters
    void CheckBox7Click(TObject *Sender);
    void CheckBox6Click(TObject *Sender);
    void CheckBox9Click(TObject *Sender);
    void CheckBox10Click(TObject *Sender);
    void N3Click(TObject *Sender);           // clears Memo6
    void N4Click(TObject *Sender);           // clears Memo7

    // Hex memo text to bytes, shared by the multi-byte pages: the lines joined with nothing
    // between them, two characters a byte, the first the high nibble; an odd last character is
    // dropped. Text holding anything but hex digits (either case) is refused: no value, and the
    // caller logs the refusal and makes no call. Callers apply their own byte limit.
    static std::optional<std::vector<uint8_t>> ParseHexText(const TStrings &lines);

    // Elapsed time of one tag operation as the success lines show it: whole hours are dropped.
    struct OperationSpan {
        int minutes = 0;
        int seconds = 0;
        int milliseconds = 0;
    };
    // From the start reading to the end reading (both Now()); a clock set back gives 0.
    static OperationSpan OperationTime(const TDateTime &start, const TDateTime &end);

    // The pop-up menus of Memo6 and Memo7, each with its one "Clear Data" item.
    TPopupMenu *PopupMenu4 = nullptr;
    TMenuItem *N3 = nullptr;
    TPopupMenu *PopupMenu5 = nullptr;
    TMenuItem *N4 = nullptr;

    // ---- Gen2 security ----
    void BindSecurityPage();
    void ShowSecurityPage();   // start contents, run by FormShow
    void BitBtn22Click(TObject *Sender);   // set the access password
    void BitBtn24Click(TObject *Sender);   // query the access password
    void BitBtn23Click(TObject *Sender);   // set the kill password
    void BitBtn25Click(TObject *Sender);   // query the kill password
    void BitBtn27Click(TObject *Sender);   // kill the tag
    void BitBtn21Click(TObject *Sender);   // set or reset the EAS flag
    void BitBtn20Click(TObject *Sender);   // start or stop the EAS alarm poll
    void BitBtn29Click(TObject *Sender);   // lock
    void Timer6Timer(TObject *Sender);     // one EAS alarm poll
    void CheckBox1Click(TObject *Sender);  // each lock area box enables its action combo
    void CheckBox2Click(TObject *Sender);
    void CheckBox3Click(TObject *Sender);
    void CheckBox4Click(TObject *Sender);
    void CheckBox5Click(TObject *Sender);
    // The lock payload the five area boxes and combos give now.
    LockPayload LockPayloadOfTab() const;
    // The EAS alarm poll, every 50 ms while BitBtn20's Tag is 1; made in BindSecurityPage.
    TTimer *Timer6 = nullptr;

    // ---- ISO 18000-6B memory ----
    void BindIsoMemoryPage();
    void ShowIsoMemoryPage();    // ComboBox13's 256 bytes, Memo4's start pattern, Memo5 empty
    void BitBtn5Click(TObject *Sender);    // read bytes
    void BitBtn3Click(TObject *Sender);    // write one byte
    void BitBtn7Click(TObject *Sender);    // lock one byte
    void BitBtn44Click(TObject *Sender);   // multi-byte write
    void BitBtn45Click(TObject *Sender);   // multi-byte read
    void BitBtn46Click(TObject *Sender);   // multi-byte write, then read back
    void N2Click(TObject *Sender);         // clears Memo4
    void N1Click(TObject *Sender);         // clears Memo5

    // The pop-up menus of Memo4 ("Clear Dada", as it has always been spelt) and Memo5.
    TPopupMenu *PopupMenu3 = nullptr;
    TMenuItem *N2 = nullptr;
    TPopupMenu *PopupMenu2 = nullptr;
    TMenuItem *N1 = nullptr;

    // ---- Off-line records, clock, relays ----
    void BindOffLinePage();
    void ShowOffLinePage();
    void BitBtn42Click(TObject *Sender);   // off-line mode on or off
    void BitBtn32Click(TObject *Sender);   // read the stored records into Memo2
    void BitBtn31Click(TObject *Sender);   // save Memo2
    void MenuItem2Click(TObject *Sender);  // clears Memo2
    void BitBtn6Click(TObject *Sender);    // reader clock from the PC clock
    void BitBtn30Click(TObject *Sender);   // reader clock into panel 3
    void BitBtn11Click(TObject *Sender);   // set the four relays
    void BitBtn41Click(TObject *Sender);   // read the four relays
    // One off-line record as a line of Memo2 and of its file: date and time, two blanks, the
    // type prefix, the ID in hex. Raises EConvertError when its time is no valid date.
    static QString OffLineLine(const OffLineRecord &record);
    // Memo2's pop-up menu with its one "Clear" item.
    TPopupMenu *PopupMenu1 = nullptr;
    TMenuItem *MenuItem2 = nullptr;
    // Saves a list to the file chosen in the dialog, keeping the file it replaces as ".BAK".
    // Shared by the off-line list (Memo2) and the ID-match list (Memo3).
    void SaveWithBackup(const TStrings &List, TSaveDialog *Dialog);
    // The one save dialog of both lists, made by BindOffLinePage.
    TSaveDialog *SaveDialog1 = nullptr;

    // ---- ID match ----
    void BindIdMatchPage();
    void ShowIdMatchPage();
    void BitBtn34Click(TObject *Sender);   // Load From File...
    void BitBtn35Click(TObject *Sender);   // Save To File
    void BitBtn36Click(TObject *Sender);   // Load From Reader
    void BitBtn37Click(TObject *Sender);   // Download
    void BitBtn39Click(TObject *Sender);   // Start collecting
    void BitBtn40Click(TObject *Sender);   // Stop collecting
    void Timer7Timer(TObject *Sender);     // one identification into the list
    void Clear1Click(TObject *Sender);     // empties the list
    // Puts Line into Memo3 before the first line it sorts under, comparing at most L characters
    // as unsigned bytes; a line equal to one there is left out.
    void InsertIdSorted(const QString &Line, int L);

    // The most lines the list sends to the reader, and the records of its buffers.
    static constexpr int kIdMatchRecords = READER_MAX_IDM_RECORDS;
    // The record a download sends for one list line: the type from its first character, the ID
    // from its third on (8 bytes for types 1 and 6, 12 for any other); missing digits count as "0".
    static TagRecord IdMatchRecord(const QString &line);
    // The list line of an uploaded record.
    static QString IdMatchLine(const TagRecord &record);
    // A file larger than this is no ID-match list (2001 lines take some 56 KB).
    static constexpr qint64 kMaxIdMatchFileBytes = 1 << 20;

    TOpenDialog *OpenDialog1 = nullptr;
    TTimer *Timer7 = nullptr;              // off until Start
    TPopupMenu *PopupMenu6 = nullptr;      // Memo3's pop-up menu with its one "Clear" item
    TMenuItem *Clear1 = nullptr;

protected:
    // Binds a member handler to this form: Button1->OnClick = Bind(&TForm1::Button1Click).
    template <class Method>
    auto Bind(Method method) {
        return std::bind_front(method, this);
    }

private:
    void BindFrame();
    void CollectLinkBoundButtons();

    std::vector<TButton *> linkBound_;   // without Connect, which always goes the other way
};

// The one window of the program; set by the program entry.
extern TForm1 *Form1;
