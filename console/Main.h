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
// Whole tabs without groups yet: TabSheet12 (ISO Multiple Byte Operation), TabSheet5 (GEN2
// Security Function), TabSheet13 (GEN2 Multiple Byte Operation), TabSheet3 (Off-Line Function),
// TabSheet7 (ID Match), TabSheet8 (I/O Operation). The lower right corner of every page, about
// 100 x 40 pixels, belongs to the Quit button.
//
// A page joins the frame like this:
// - its controls go into the .ui inside their group box;
// - its operation buttons join the link-bound set by name alone (see kLinkBoundButtons in
//   Main.cpp), so Connect enables them and Disconnect and Reset disable them;
// - its handlers are bound in its own Bind...Page() routine, called by the constructor;
// - what the window's show handler prepares for it is done in FormShow, guarded on the
//   control being in the layout.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>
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

    // ---- Gen2 memory ----
    void BindGen2MemoryPage();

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
