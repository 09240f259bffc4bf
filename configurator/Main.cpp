#include "Main.h"

#include <QByteArray>

#include <string>

TForm1 *Form1 = nullptr;

namespace {

const char *const ProgramCaption = "Parvane " PARVANE_VERSION " - UHF Reader Parameter Configurator";

}  // namespace

// The picture and the icon live in this library's resources; a static library has to ask for
// them, from outside any namespace.
static void LoadResources() { Q_INIT_RESOURCE(configurator); }

TForm1::TForm1(QWidget *parent) : TForm(parent) {
    LoadResources();
    setupUi(this);
    SetCaption(QString::fromUtf8(ProgramCaption));
    BindHandlers();
    BindReaderPages();
    BindRfPages();
    BindFrequencyPage();
    BindCommPortPage();
    BindFrameFormatPage();
    BindIoPage();
    BindPages();
}

TForm1::~TForm1() = default;

void TForm1::BindHandlers() {
    using std::bind_front;
    OnShow = bind_front(&TForm1::FormShow, this);
    Button1->OnClick = bind_front(&TForm1::Button1Click, this);
    Button2->OnClick = bind_front(&TForm1::Button2Click, this);
    Button3->OnClick = bind_front(&TForm1::Button3Click, this);
    Button4->OnClick = bind_front(&TForm1::Button4Click, this);
    BitBtn2->OnClick = bind_front(&TForm1::BitBtn2Click, this);
    BitBtn3->OnClick = bind_front(&TForm1::BitBtn3Click, this);
    BitBtn4->OnClick = bind_front(&TForm1::BitBtn4Click, this);
    ComboBox1->OnChange = bind_front(&TForm1::ComboBox1Change, this);
    ComboBox7->OnChange = bind_front(&TForm1::ComboBox7Change, this);
}

// One row per page that has its routines. A tab whose routines look at their own inner page
// (the "Reader" tab) takes AnyPage; the "RF Parameter" tab has a row per page of PageControl5.
void TForm1::BindPages() {
    pages_ = {
        // Reader tab: Work Mode, Other Function
        {TabReader, PageRoutines::AnyPage, [this] { QueryReaderParameter(); }, [this] { SetupReaderParameter(); }},

        // RF Parameter: Antenna Power, Supported Protocol
        {TabRfParameter, PageAntennaPower, std::bind_front(&TForm1::QueryPowerAndAntennaParameter, this),
         std::bind_front(&TForm1::SetupPowerAndAntennaParameter, this)},
        {TabRfParameter, PageSupportedProtocol, std::bind_front(&TForm1::QuerySupportedProtocolParameter, this),
         std::bind_front(&TForm1::SetupSupportedProtocolParameter, this)},

        // RF Parameter: Frequency
        {TabRfParameter, PageFrequency, std::bind_front(&TForm1::QueryFrequencyParameter, this),
         [this] {
             // A conversion error in the setup leaves before the reload.
             SetupFrequencyParameter();
             LoadFrequencyParameter();
         }},

        // Communication port
        {TabCommunicationPort, PageRoutines::AnyPage, [this] { QueryCommunicationParameter(); },
         [this] { SetupCommunicationParameter(); }},

        // Frame format
        {TabFrameFormat, PageRoutines::AnyPage, [this] { QueryOutputFrameFormatParameter(); },
         [this] { SetupOutputFrameFormatParameter(); }},

        // I/O parameter
        {TabIoParameter, PageRoutines::AnyPage, std::bind_front(&TForm1::QueryIOParameter, this),
         std::bind_front(&TForm1::SetupIOParameter, this)},
    };
}

ParaRoutine TForm1::Routine() {
    return ParaRoutine(ReaderHandle, [this](const QString &line) { AddInfo(line); });
}

ParaRoutine TForm1::SilentRoutine() { return ParaRoutine(ReaderHandle, {}); }

void TForm1::AddInfo(const QString &message) {
    // The number follows the memo's own line count, so lines the operator typed count too.
    const int number = Memo1->Lines()->Count() + 1;
    Memo1->Lines()->Add(IntToStr(number) + "   " + TimeToStr(Time()) + "  :  " + message);
    Memo1->ScrollLineDown();
}

void TForm1::FormShow(TObject *) {
    Memo1->Clear();
    AddInfo("Program Running !");
    PageControl1->SetActivePageIndex(0);
    PageControl2->SetActivePageIndex(0);
    PageControl5->SetActivePageIndex(0);
}

void TForm1::SetLinked(bool linked) {
    Button1->SetEnabled(!linked);
    Button2->SetEnabled(linked);
    Button3->SetEnabled(linked);
    BitBtn3->SetEnabled(linked);
    BitBtn4->SetEnabled(linked);
}

void TForm1::LogVersion(const char *prefix, const VersionRecord &version) {
    QString text = QString::fromUtf8(prefix);
    for (int i = 0; i < 4; ++i) {
        if (i) text += '.';
        text += IntToStr(version.bytes[i]);
    }
    AddInfo(text + " !");
}

void TForm1::ComboBox7Change(TObject *) {
    // "Arbitrary" and typed text (no item chosen, -1 as a byte) both address any station.
    const int index = ComboBox7->ItemIndex();
    SelectStation(index == 0 ? StationNumber{STATION_ANY} : static_cast<StationNumber>(index));
}

void TForm1::ComboBox1Change(TObject *) {
    if (ComboBox1->ItemIndex() == 0) {
        Label2->SetCaption("IP Address");
        Edit71->Show();
        ComboBox2->Hide();
    } else {
        Label2->SetCaption("Baud Rate");
        Edit71->Hide();
        ComboBox2->Show();
        ComboBox2->SetItemIndex(0);
    }
}

void TForm1::Button1Click(TObject *) {
    // With "Arbitrary" chosen nothing is sent: the library keeps the station it holds.
    const int station = ComboBox7->ItemIndex();
    if (station != 0) SelectStation(static_cast<StationNumber>(station));

    PortType portType;
    std::string port;
    bool hasPort = true;
    switch (ComboBox1->ItemIndex()) {
    case 0:
        ComboBox1->SetTag(2);
        portType = PORT_TCPIP;
        port = Edit71->Text().toStdString();
        hasPort = !port.empty();
        break;
    case 1:
        ComboBox1->SetTag(2);
        portType = PORT_USB;
        hasPort = false;
        break;
    default:
        ComboBox1->SetTag(1);
        portType = PORT_SERIAL;
        port = ComboBox1->Text().toStdString();
        break;
    }

    bool linked = OpenReader(&ReaderHandle, portType, hasPort ? port.c_str() : nullptr) == 0;
    if (linked) linked = StopRFwork(ReaderHandle) == 0;

    if (!linked) {
        AddInfo("Open Reader Failed !");
        StatusBar1->Panels(0)->SetText(ComboBox1->Text() + ":Close");
        StatusBar1->Panels(1)->SetText("Communication Invalid");
        CloseReader(ReaderHandle);
        return;
    }

    AddInfo("Open Reader Successfully !");
    StatusBar1->Panels(0)->SetText(ComboBox1->Text() + ":Open");
    StatusBar1->Panels(1)->SetText("Communication Valid");
    SetLinked(true);

    // One record for both: the SDK line shows the firmware bytes when its call fills nothing.
    VersionRecord version{};
    GetFirmwareVersion(ReaderHandle, &version);
    LogVersion("Reader Firmware Version is V ", version);
    GetSdkVersion(ReaderHandle, &version);
    LogVersion("Reader SDK Version is V ", version);
    // The frequency page shows the reader's plan as soon as the link is up.
    LoadFrequencyParameter();
    CheckFrequencyParameter();
}

void TForm1::Button2Click(TObject *) {
    CloseReader(ReaderHandle);
    SetLinked(false);
    StatusBar1->Panels(0)->SetText(ComboBox1->Text() + ":Close");
    StatusBar1->Panels(1)->SetText(QString());
}

void TForm1::Button3Click(TObject *) {
    // Every step runs, whatever the one before gave.
    bool ok = true;
    if (ComboBox1->Tag() != 2 && SetBaudRate(ReaderHandle, 0) != 0) ok = false;
    if (ResetReader(ReaderHandle) != 0) ok = false;
    if (CloseReader(ReaderHandle) != 0) {
        ok = false;   // the link may still be up: the status bar keeps saying so
    } else {
        StatusBar1->Panels(0)->SetText(ComboBox1->Text() + ":Close");
        StatusBar1->Panels(1)->SetText(QString());
    }
    SetLinked(false);
    AddInfo(ok ? "Update Reader Parameter Successfully !" : "Update Reader Parameter Failed !");
}

void TForm1::Button4Click(TObject *) {
    CloseReader(ReaderHandle);
    Close();
}

void TForm1::BitBtn2Click(TObject *) {
    Memo1->Clear();
    Memo1->ScrollToTop();
}

const PageRoutines *TForm1::PageOnShow() const {
    const int tab = PageControl1->ActivePageIndex();
    const int page = tab == TabRfParameter ? PageControl5->ActivePageIndex() : PageRoutines::AnyPage;
    for (const auto &p : pages_)
        if (p.Tab == tab && (p.Page == PageRoutines::AnyPage || p.Page == page)) return &p;
    return nullptr;
}

void TForm1::BitBtn3Click(TObject *) {
    const PageRoutines *page = PageOnShow();
    if (page && page->Query) page->Query();
}

void TForm1::BitBtn4Click(TObject *) {
    const PageRoutines *page = PageOnShow();
    if (page && page->Setup) page->Setup();
}

void TForm1::Edit1KeyPress(TObject *, char &Key) {
    if ((Key < '0' || Key > '9') && Key != 8) Key = 0;
}

void TForm1::Edit98Change(TObject *Sender) {
    auto *edit = qobject_cast<TEdit *>(Sender);
    if (!edit) return;
    // Setting the text runs this rule again, which then finds 255 and stops.
    int value = 0;
    if (!TryStrToInt(edit->Text(), value) || value > 255) edit->SetText("255");
}
