#include "Main.h"

#include <QDateTime>
#include <QStringBuilder>

#include <array>

#include "Shared.h"
#include "WindowRules.h"

using console::CountingPattern;

ReaderHandle g_ReaderHandle = 0;
TForm1 *Form1 = nullptr;

namespace {

// Every operation button that only makes sense with a link; each must be in the layout.
constexpr std::array kLinkBoundButtons = {
    "Button2",  "Button3",                                   // Disconnect, Reset Reader
    "BitBtn1",                                               // ISO identification
    "BitBtn5",  "BitBtn3",  "BitBtn7",                       // ISO read, write, lock
    "BitBtn44", "BitBtn45", "BitBtn46",                      // ISO multiple bytes
    "BitBtn13", "BitBtn4",  "BitBtn43", "BitBtn51",          // Gen2 identifications
    "BitBtn15", "BitBtn16",                                  // Gen2 read, write
    "Button6",  "Button5",                                   // content list, EPC length
    "BitBtn47", "BitBtn48", "BitBtn49",                      // Gen2 multiple words
    "BitBtn21", "BitBtn20",                                  // EAS
    "BitBtn22", "BitBtn24", "BitBtn23", "BitBtn25", "BitBtn27",  // passwords, kill
    "BitBtn42", "BitBtn6",  "BitBtn30", "BitBtn32",          // off-line, clock
    "BitBtn36", "BitBtn37", "BitBtn39",                      // ID match
    "BitBtn11", "BitBtn41",                                  // relays
};
static_assert(kLinkBoundButtons.size() == 36);

// The clock text of a log line. Reading and formatting the local time is the dearest part of a
// line, and a running identification logs many lines a second: the text is made once for each
// second of the clock (and again should the time format change).
const QString &LogTime() {
    static qint64 second = -1;
    static QString format, text;
    const qint64 now = QDateTime::currentMSecsSinceEpoch() / 1000;
    const QString current = LongTimeFormat();
    if (now != second || current != format) {
        text = TimeToStr(Time());
        second = now;
        format = current;
    }
    return text;
}

QString VersionText(const VersionRecord &v) {
    return QStringLiteral("%1.%2.%3.%4").arg(v.bytes[0]).arg(v.bytes[1]).arg(v.bytes[2]).arg(v.bytes[3]);
}

}  // namespace

TForm1::TForm1(QWidget *parent) : TForm(parent) {
    // The picture and the icon live in this static library; its resource object would not be
    // linked in without being named.
    Q_INIT_RESOURCE(console);
    setupUi(this);
    SetCaption(QStringLiteral("Lumetto " LUMETTO_VERSION));
    BindFrame();
    BindIdentificationPage();
    BindGen2MemoryPage();
    BindSecurityPage();
    BindIsoMemoryPage();
    BindOffLinePage();
    BindIdMatchPage();
    CollectLinkBoundButtons();
}

TForm1::~TForm1() {
    if (::Form1 == this) ::Form1 = nullptr;
}

void TForm1::BindFrame() {
    OnShow = Bind(&TForm1::FormShow);
    Button1->OnClick = Bind(&TForm1::Button1Click);
    Button2->OnClick = Bind(&TForm1::Button2Click);
    Button3->OnClick = Bind(&TForm1::Button3Click);
    BitBtn8->OnClick = Bind(&TForm1::BitBtn8Click);
    BitBtn33->OnClick = Bind(&TForm1::BitBtn8Click);
    BitBtn38->OnClick = Bind(&TForm1::BitBtn8Click);
    BitBtn2->OnClick = Bind(&TForm1::BitBtn2Click);
    ComboBox12->OnChange = Bind(&TForm1::ComboBox12Change);
    ComboBox1->OnChange = Bind(&TForm1::ComboBox1Change);
    PageControl1->OnChange = Bind(&TForm1::PageControl1Change);
}

void TForm1::CollectLinkBoundButtons() {
    linkBound_.clear();
    for (const char *name : kLinkBoundButtons) {
        auto *button = FindControl<TButton>(QString::fromLatin1(name));
        // A name the layout lacks is a broken layout, not a page still to come.
        if (!button) qFatal("link-bound button %s is not in the window's layout", name);
        linkBound_.push_back(button);
    }
}

void TForm1::FormShow(TObject *) {
    AddResultLine(QStringLiteral("Program Running... !"));

    PageControl1->SetActivePageIndex(0);
    PageControl2->SetActivePageIndex(0);
    PageControl3->SetActivePageIndex(0);
    PageControl4->SetActivePageIndex(0);

    ComboBox1Change(ComboBox1);

    // The hex input memos start with a counting pattern; the output memos start empty.
    Memo6->Clear();
    Memo6->Lines()->Add(CountingPattern(12));
    Memo7->Clear();
    ShowSecurityPage();
    // ComboBox13's bytes, Memo4's pattern and an empty Memo5; nothing before depends on them.
    ShowIsoMemoryPage();
    ShowOffLinePage();
    ShowIdMatchPage();
}

void TForm1::AddResultLine(const QString &message) {
    int number = Memo1->Tag();
    // The log holds at most 1000 lines. The message that would be line 1001 starts a fresh log
    // as its line 1, so that it is seen: for a read it is the only place the data goes.
    if (number > 1000) {
        Memo1->Clear();
        number = 1;
    }
    Memo1->Lines()->Add(QString::number(number) % QLatin1String(":  ") % LogTime() % QLatin1String("   ") % message);
    Memo1->SetTag(number + 1);
}

QString TForm1::ByteToHex(uint8_t value) { return ::ByteToHex(value); }

QString TForm1::BytesToHex(const uint8_t *bytes, int count, bool spaced) {
    return ::BytesToHex(bytes, count, spaced);
}

void TForm1::EnableReaderControls() {
    Button1->SetEnabled(false);
    for (TButton *button : linkBound_) button->SetEnabled(true);
}

void TForm1::DisableReaderControls() {
    Button1->SetEnabled(true);
    for (TButton *button : linkBound_) button->SetEnabled(false);
}

void TForm1::Button1Click(TObject *) {
    const int station = ComboBox12->ItemIndex();   // 0 arbitrary, 1..10 one station
    if (station >= 1 && station <= 10) SelectStation(static_cast<StationNumber>(station));

    const QString port = ComboBox1->Text();
    PortType type = PORT_SERIAL;
    QByteArray portText;
    if (port == QLatin1String("TCP/IP")) {
        type = PORT_TCPIP;
        portText = Edit18->Text().toUtf8();
        ComboBox1->SetTag(2);
    } else if (port == QLatin1String("USB")) {
        type = PORT_USB;
        ComboBox1->SetTag(2);
    } else {
        portText = port.toLatin1();
        ComboBox1->SetTag(1);
    }

    const bool opened =
        OpenReader(&g_ReaderHandle, type, portText.isEmpty() ? nullptr : portText.constData()) == 0;
    if (opened) {
        AddResultLine(QStringLiteral("Open Reader Successfully !"));
        StatusBar1->Panels(0)->SetText(port + QStringLiteral(":Open"));
    } else {
        AddResultLine(QStringLiteral("Open Reader Failedly !"));
        StatusBar1->Panels(0)->SetText(port + QStringLiteral(":Closed"));
    }

    const bool linked = opened && StopRFwork(g_ReaderHandle) == 0;
    StatusBar1->Panels(1)->SetText(linked ? QStringLiteral("Communication Valid")
                                          : QStringLiteral("Communication Invalid"));
    if (!linked) {
        CloseReader(g_ReaderHandle);
        return;
    }

    EnableReaderControls();
    VersionRecord version{};
    GetFirmwareVersion(g_ReaderHandle, &version);
    AddResultLine(QStringLiteral("Reader Firmware Version is V ") + VersionText(version) + QStringLiteral(" !"));
    GetSdkVersion(g_ReaderHandle, &version);
    AddResultLine(QStringLiteral("Reader SDK Version id V ") + VersionText(version) + QStringLiteral(" !"));
}

void TForm1::Button2Click(TObject *) {
    CloseReader(g_ReaderHandle);
    StatusBar1->Panels(0)->SetText(ComboBox1->Text() + QStringLiteral(":Closed"));
    StatusBar1->Panels(1)->SetText(QString());
    DisableReaderControls();
}

void TForm1::Button3Click(TObject *) {
    bool success = true;
    if (ComboBox1->Tag() != 2 && SetBaudRate(g_ReaderHandle, 0) != 0) success = false;
    if (ResetReader(g_ReaderHandle) != 0) success = false;
    if (CloseReader(g_ReaderHandle) == 0) {
        StatusBar1->Panels(0)->SetText(ComboBox1->Text() + QStringLiteral(":Closed"));
        StatusBar1->Panels(1)->SetText(QString());
    } else {
        success = false;
    }
    DisableReaderControls();
    AddResultLine(success ? QStringLiteral("Reset Reader Successfully !") : QStringLiteral("Reset Reader Failedly !"));
}

// The Quit buttons are of the Close kind: the window closes after this handler.
void TForm1::BitBtn8Click(TObject *) {
    if (Button2->Enabled()) {
        SetBaudRate(g_ReaderHandle, 0);
        CloseReader(g_ReaderHandle);
    }
}

void TForm1::BitBtn2Click(TObject *) {
    if (PageControl4->ActivePage() == TabSheet10) {
        Memo1->Clear();
        Memo1->SetTag(1);
    } else if (PageControl4->ActivePage() == TabSheet14) {
        ListView1->Clear();
        StatusBar1->Panels(2)->SetText(console::TagCountText(QStringLiteral("Tag Count："), ListView1->Count()));
    }
}

void TForm1::ComboBox12Change(TObject *) {
    const int station = ComboBox12->ItemIndex();
    if (station == 0)
        SelectStation(STATION_ANY);
    else if (station >= 1 && station <= 10)
        SelectStation(static_cast<StationNumber>(station));
}

void TForm1::ComboBox1Change(TObject *) {
    if (ComboBox1->Text() == QLatin1String("TCP/IP")) {
        Label2->SetCaption(QStringLiteral("IP Address"));
        Edit18->Show();
        Edit18->SetText(QString::fromLatin1(kDefaultReaderAddress));
        ComboBox2->Hide();
    } else {
        Label2->SetCaption(QStringLiteral("Baud Rate"));
        Edit18->Hide();
        ComboBox2->Show();
        ComboBox2->SetItemIndex(0);
    }
}

void TForm1::PageControl1Change(TObject *) {
    QWidget *page = PageControl1->ActivePage();
    BitBtn8->SetVisible(page != TabSheet3 && page != TabSheet7);
}

void TForm1::Edit1KeyPress(TObject *, char &Key) { DigitKey(Key); }

void TForm1::Edit1Change(TObject *Sender) { ClampNumberEdit(Sender, 256, QStringLiteral("8"), QStringLiteral("8")); }

void TForm1::Edit17Change(TObject *Sender) {
    auto *edit = qobject_cast<TEdit *>(Sender);
    if (!edit) return;
    if (StrToInt(edit->Text()) > 65535) edit->SetText(QStringLiteral("0"));
}

void TForm1::Memo4KeyPress(TObject *, char &Key) { HexKey(Key); }
