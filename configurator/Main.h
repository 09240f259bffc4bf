// The configurator's main window: the link to one reader, the information log, and the Query
// Para / Setup Para dispatch to the routines of the page on show.
#pragma once

#include "Vcl.h"
#include "ui_configurator.h"

#include "Reader.h"
#include "ParaRoutine.h"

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

class TForm1 : public TForm, public Ui::Form1 {
    Q_OBJECT
public:
    // Tabs of PageControl1 and pages of PageControl5, in the layout's order.
    enum { TabReader, TabRfParameter, TabCommunicationPort, TabFrameFormat, TabIoParameter };
    enum { PageAntennaPower, PageFrequency, PageSupportedProtocol };

    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    // The open link; written only by OpenReader and never cleared, so after a close it still
    // names the link that was closed.
    ::ReaderHandle ReaderHandle = 0;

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

    // ---- Communication port tab ----
    void BindCommPortPage();

    // ---- Frame format tab ----
    void BindFrameFormatPage();

    // ---- I/O parameter tab ----
    void BindIoPage();

private:
    void BindHandlers();
    void BindPages();
    const PageRoutines *PageOnShow() const;
    void SetLinked(bool linked);
    void LogVersion(const char *prefix, const VersionRecord &version);

    std::vector<PageRoutines> pages_;
};

extern TForm1 *Form1;
