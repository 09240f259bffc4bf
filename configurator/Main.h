// The configurator's main window: the link to one reader, the information log, and the Query
// Para / Setup Para dispatch to the routines of the page on show.
#pragma once

#include "Vcl.h"
#include "ui_configurator.h"

#include "Reader.h"
#include "ParaRoutine.h"
#include "WindowRules.h"

#include <functional>
#include <vector>

// The Query Para and Setup Para routines of one page. Page is the page of PageControl5 on the
// "RF Parameter" tab; AnyPage for the other tabs, whose routines look at their own inner pages.
struct PageRoutines {
    static constexpr int AnyPage = -1;
    int Tab;
    int Page;
    std::function<void()> Query;
    std::function<void()> Setup;
};

// The open link's handle; written only by OpenReader, never cleared, so after a close it still
// names the link that was closed.
extern ReaderHandle g_ReaderHandle;

class TForm1 : public TForm, public Ui::Form1 {
    Q_OBJECT
public:
    // Tabs of PageControl1 and pages of PageControl5, in the layout's order.
    enum { TabReader, TabRfParameter, TabCommunicationPort, TabFrameFormat, TabIoParameter };
    enum { PageAntennaPower, PageFrequency, PageSupportedProtocol };

    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    // One numbered, time-stamped line in Memo1.
    void AddInfo(const QString &message);

    // A routine run for the page on show: its item lines and overall line go to the log;
    // a silent one logs nothing (the reload after a frequency setup).
    ParaRoutine Routine();
    ParaRoutine SilentRoutine();

    // Adds a page to the dispatch; BindPages holds the pages of the window, tests add their own.
    // An added page goes first, so it takes the place of the window's own for its tab and page.
    void AddPage(PageRoutines page) { pages_.insert(pages_.begin(), std::move(page)); }

    void FormShow(TObject *Sender);
    void Button1Click(TObject *Sender);    // Connect
    void Button2Click(TObject *Sender);    // Disconnect
    void Button3Click(TObject *Sender);    // Update Reader
    void Button4Click(TObject *Sender);    // Quit
    void BitBtn2Click(TObject *Sender);    // Clear Info
    void BitBtn3Click(TObject *Sender);    // Query Para
    void BitBtn4Click(TObject *Sender);    // Setup Para
    void ComboBox1Change(TObject *Sender);
    void ComboBox7Change(TObject *Sender);

    // Input rules the pages bind to their number edits.
    void Edit1KeyPress(TObject *Sender, char &Key);   // digits and backspace only
    void Edit98Change(TObject *Sender);               // an octet: above 255 or no number gives "255"

    // ---- Reader tab: Work Mode and Other Function pages ----
    void BindReaderPages();   // handlers of the pages' controls
    enum { PageWorkMode, PageOtherFunction };   // pages of PageControl2

    // Each reads or writes the items of the inner page on show only.
    void SetupReaderParameter();
    void QueryReaderParameter();

    void RadioButton3Click(TObject *Sender);   // by the clicked button's Tag: 3 enables the triggers
    void CheckBox7Click(TObject *Sender);
    void CheckBox30Click(TObject *Sender);
    void CheckBox65Click(TObject *Sender);
    void CheckBox66Click(TObject *Sender);
    void Edit7Change(TObject *Sender);
    void Edit4Change(TObject *Sender);
    void Edit70Change(TObject *Sender);
    void Edit72Change(TObject *Sender);
    // Hex boxes: backspace, digits and A-F pass, a-f become upper case, the rest is dropped.
    void Edit6KeyPress(TObject *Sender, char &Key);

    // ---- RF Parameter tab: Antenna Power and Supported Protocol pages ----
    void BindRfPages();
    void SetupPowerAndAntennaParameter();
    void QueryPowerAndAntennaParameter();
    void SetupSupportedProtocolParameter();
    void QuerySupportedProtocolParameter();
    // Each enables its dependent controls exactly while its box is checked.
    void CheckBox8Click(TObject *Sender);    // Channel 1: its power list
    void CheckBox13Click(TObject *Sender);   // Channel 2
    void CheckBox14Click(TObject *Sender);   // Channel 3
    void CheckBox15Click(TObject *Sender);   // Channel 4
    void CheckBox9Click(TObject *Sender);    // Antenna 1: its check box
    void CheckBox10Click(TObject *Sender);   // Antenna 2
    void CheckBox11Click(TObject *Sender);   // Antenna 3
    void CheckBox12Click(TObject *Sender);   // Antenna 4
    void CheckBox40Click(TObject *Sender);   // Gen 2 TID: the length list and its label

    // ---- RF Parameter tab: Frequency page ----
    void BindFrequencyPage();
    void SetupFrequencyParameter();
    void QueryFrequencyParameter();
    void LoadFrequencyParameter();    // the query's reading without any log line
    void SetupAndReloadFrequencyParameter();   // Setup Para on the page: the setup, then the reading
    void CheckFrequencyParameter();   // reads the plan again, logging each read that fails
    void CheckBox1Click(TObject *Sender);       // "Must Setting": the plan edits
    void Edit75Exit(TObject *Sender);           // start frequency within 86000 to 96000
    void RadioButton11Click(TObject *Sender);   // "Fixed"
    void RadioButton12Click(TObject *Sender);   // "Hopping"
    void TrackBar14Change(TObject *Sender);     // hop interval shown in ms
    void SelectAllClick(TObject *Sender);
    void UnselectAllClick(TObject *Sender);
    // The hop set has room for this many channels; entries past it are shown greyed.
    static constexpr int HopChannelLimit = 56;
    TPopupMenu *PopupMenu2 = nullptr;   // of CheckListBox1, made by BindFrequencyPage
    TMenuItem *SelectAll = nullptr;
    TMenuItem *UnselectAll = nullptr;

    // ---- Communication port tab ----
    void BindCommPortPage();
    void SetupCommunicationParameter();
    void QueryCommunicationParameter();
    // One MAC box: its first two characters as hex, high nibble first; one character gives its
    // own value, none gives 0.
    uint8_t HexToByte(const QString &text) const;
    void CheckBox3Click(TObject *Sender);
    void CheckBox2Click(TObject *Sender);
    void CheckBox5Click(TObject *Sender);
    void Edit3Change(TObject *Sender);
    void Edit1Change(TObject *Sender);
    void Edit2Change(TObject *Sender);

    // ---- Frame format tab ----
    void BindFrameFormatPage();
    void SetupOutputFrameFormatParameter();
    void QueryOutputFrameFormatParameter();
    void RadioButton2Click(TObject *Sender);
    void CheckBox44Click(TObject *Sender);
    void CheckBox46Click(TObject *Sender);
    void CheckBox47Click(TObject *Sender);
    void Edit78Change(TObject *Sender);

    // ---- I/O parameter tab ----
    void BindIoPage();
    void SetupIOParameter();
    void QueryIOParameter();
    // A relay's auto delay-off box enables its delay edit and the edit's two labels.
    void CheckBox48Click(TObject *Sender);   // relay 1
    void CheckBox50Click(TObject *Sender);   // relay 2
    void CheckBox57Click(TObject *Sender);   // relay 3
    void CheckBox59Click(TObject *Sender);   // relay 4
    // The two ID boxes exclude each other; only "ID Dismatch Enable" enables the rest of the group.
    void CheckBox56Click(TObject *Sender);   // "ID Dismatch Enable"
    void CheckBox55Click(TObject *Sender);   // "ID Match Enable"

protected:
    // Binds a member handler to this form: Button1->OnClick = Bind(&TForm1::Button1Click).
    template <class Method>
    auto Bind(Method method) {
        return std::bind_front(method, this);
    }

private:
    void BindFrame();   // the window and its connection group
    void BindPages();
    const PageRoutines *PageOnShow() const;
    void SetLinked(bool linked);
    void LogVersion(const QString &prefix, const VersionRecord &version);

    std::vector<PageRoutines> pages_;

    // ---- Reader tab ----
    void SetupWorkMode(ParaRoutine &r);
    void SetupOtherFunction(ParaRoutine &r);
    void QueryWorkMode(ParaRoutine &r);
    void QueryOtherFunction(ParaRoutine &r);
    // The work mode last read, written back while a read value outside 1 to 3 leaves no mode
    // button checked.
    uint8_t readWorkMode_ = 1;

    // ---- Communication port tab ----
    // The transfer mode last read, written back while a read value other than 0 and 1 leaves
    // neither "Active" nor "Passive" checked.
    uint8_t readTransferMode_ = 0;
};

extern TForm1 *Form1;
