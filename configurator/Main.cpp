#include "Main.h"

#include <QByteArray>
#include <QStringBuilder>

#include <string>

ReaderHandle g_ReaderHandle = 0;
TForm1 *Form1 = nullptr;

// The picture and the icon live in this library's resources; a static library has to ask for
// them, from outside any namespace.
static void LoadResources() { Q_INIT_RESOURCE(configurator); }

TForm1::TForm1(QWidget *parent) : TForm(parent) {
    LoadResources();
    setupUi(this);
    SetCaption(QStringLiteral("Parvane " PARVANE_VERSION " - UHF Reader Parameter Configurator"));
    BindFrame();
    BindReaderPages();
    BindRfPages();
    BindFrequencyPage();
    BindCommPortPage();
    BindFrameFormatPage();
    BindIoPage();
    BindPages();
}

TForm1::~TForm1() = default;

void TForm1::BindFrame() {
    OnShow = Bind(&TForm1::FormShow);
    Button1->OnClick = Bind(&TForm1::Button1Click);
    Button2->OnClick = Bind(&TForm1::Button2Click);
    Button3->OnClick = Bind(&TForm1::Button3Click);
    Button4->OnClick = Bind(&TForm1::Button4Click);
    BitBtn2->OnClick = Bind(&TForm1::BitBtn2Click);
    BitBtn3->OnClick = Bind(&TForm1::BitBtn3Click);
    BitBtn4->OnClick = Bind(&TForm1::BitBtn4Click);
    ComboBox1->OnChange = Bind(&TForm1::ComboBox1Change);
    ComboBox7->OnChange = Bind(&TForm1::ComboBox7Change);
}

// One row per page that has its routines. A tab whose routines look at their own inner page
// (the "Reader" tab) takes AnyPage; the "RF Parameter" tab has a row per page of PageControl5.
void TForm1::BindPages() {
    pages_ = {
        // Reader tab: Work Mode, Other Function
        {TabReader, PageRoutines::AnyPage, Bind(&TForm1::QueryReaderParameter), Bind(&TForm1::SetupReaderParameter)},

        // RF Parameter: Antenna Power, Supported Protocol
        {TabRfParameter, PageAntennaPower, Bind(&TForm1::QueryPowerAndAntennaParameter),
         Bind(&TForm1::SetupPowerAndAntennaParameter)},
        {TabRfParameter, PageSupportedProtocol, Bind(&TForm1::QuerySupportedProtocolParameter),
         Bind(&TForm1::SetupSupportedProtocolParameter)},

        // RF Parameter: Frequency
        {TabRfParameter, PageFrequency, Bind(&TForm1::QueryFrequencyParameter),
         Bind(&TForm1::SetupAndReloadFrequencyParameter)},

        // Communication port
        {TabCommunicationPort, PageRoutines::AnyPage, Bind(&TForm1::QueryCommunicationParameter),
         Bind(&TForm1::SetupCommunicationParameter)},

        // Frame format
        {TabFrameFormat, PageRoutines::AnyPage, Bind(&TForm1::QueryOutputFrameFormatParameter),
         Bind(&TForm1::SetupOutputFrameFormatParameter)},

        // I/O parameter
        {TabIoParameter, PageRoutines::AnyPage, Bind(&TForm1::QueryIOParameter),
         Bind(&TForm1::SetupIOParameter)},
    };
}

void TForm1::SetupAndReloadFrequencyParameter() {
    // A conversion error in the setup leaves before the reload.
    SetupFrequencyParameter();
    LoadFrequencyParameter();
}

ParaRoutine TForm1::Routine() {
    return ParaRoutine(g_ReaderHandle, Bind(&TForm1::AddInfo));
}

ParaRoutine TForm1::SilentRoutine() { return ParaRoutine(g_ReaderHandle, {}); }

void TForm1::AddInfo(const QString &message) {
    // The number follows the memo's own line count, so lines the operator typed count too.
    const int number = Memo1->Lines()->Count() + 1;
    Memo1->Lines()->Add(QString::number(number) % QLatin1String("   ") % TimeToStr(Time()) % QLatin1String("  :  ") % message);
    Memo1->ScrollLineDown();
}

void TForm1::FormShow(TObject *) {
    Memo1->Clear();
    AddInfo(QStringLiteral("Program Running !"));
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

void TForm1::LogVersion(const QString &prefix, const VersionRecord &version) {
    QString text = prefix;
    for (int i = 0; i < 4; ++i) {
        if (i) text += QLatin1Char('.');
        text += QString::number(version.bytes[i]);
    }
    AddInfo(text + QStringLiteral(" !"));
}

void TForm1::ComboBox7Change(TObject *) {
    // "Arbitrary" and typed text (no item chosen, -1 as a byte) both address any station.
    const int index = ComboBox7->ItemIndex();
    SelectStation(index == 0 ? StationNumber{STATION_ANY} : static_cast<StationNumber>(index));
}

void TForm1::ComboBox1Change(TObject *) {
    if (ComboBox1->ItemIndex() == 0) {
        Label2->SetCaption(QStringLiteral("IP Address"));
        Edit71->Show();
        ComboBox2->Hide();
    } else {
        Label2->SetCaption(QStringLiteral("Baud Rate"));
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

    bool linked = OpenReader(&g_ReaderHandle, portType, hasPort ? port.c_str() : nullptr) == 0;
    if (linked) linked = StopRFwork(g_ReaderHandle) == 0;

    if (!linked) {
        AddInfo(QStringLiteral("Open Reader Failed !"));
        StatusBar1->Panels(0)->SetText(ComboBox1->Text() + QStringLiteral(":Close"));
        StatusBar1->Panels(1)->SetText(QStringLiteral("Communication Invalid"));
        CloseReader(g_ReaderHandle);
        return;
    }

    AddInfo(QStringLiteral("Open Reader Successfully !"));
    StatusBar1->Panels(0)->SetText(ComboBox1->Text() + QStringLiteral(":Open"));
    StatusBar1->Panels(1)->SetText(QStringLiteral("Communication Valid"));
    SetLinked(true);

    // One record for both: the SDK line shows the firmware bytes when its call fills nothing.
    VersionRecord version{};
    GetFirmwareVersion(g_ReaderHandle, &version);
    LogVersion(QStringLiteral("Reader Firmware Version is V "), version);
    GetSdkVersion(g_ReaderHandle, &version);
    LogVersion(QStringLiteral("Reader SDK Version is V "), version);
    // The frequency page shows the reader's plan as soon as the link is up.
    LoadFrequencyParameter();
    CheckFrequencyParameter();
}

void TForm1::Button2Click(TObject *) {
    CloseReader(g_ReaderHandle);
    SetLinked(false);
    StatusBar1->Panels(0)->SetText(ComboBox1->Text() + QStringLiteral(":Close"));
    StatusBar1->Panels(1)->SetText(QString());
}

void TForm1::Button3Click(TObject *) {
    // Every step runs, whatever the one before gave.
    bool ok = true;
    if (ComboBox1->Tag() != 2 && SetBaudRate(g_ReaderHandle, 0) != 0) ok = false;
    if (ResetReader(g_ReaderHandle) != 0) ok = false;
    if (CloseReader(g_ReaderHandle) != 0) {
        ok = false;   // the link may still be up: the status bar keeps saying so
    } else {
        StatusBar1->Panels(0)->SetText(ComboBox1->Text() + QStringLiteral(":Close"));
        StatusBar1->Panels(1)->SetText(QString());
    }
    SetLinked(false);
    AddInfo(ok ? QStringLiteral("Update Reader Parameter Successfully !") : QStringLiteral("Update Reader Parameter Failed !"));
}

void TForm1::Button4Click(TObject *) {
    CloseReader(g_ReaderHandle);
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

void TForm1::Edit1KeyPress(TObject *, char &Key) { DigitKey(Key); }

void TForm1::Edit98Change(TObject *Sender) { ClampNumberEdit(Sender, 255, QStringLiteral("255"), QStringLiteral("255")); }
