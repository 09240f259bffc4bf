// The ID-match list: its file, its collection from the field, upload and download.
#include "Main.h"
#include "WindowRules.h"

#include <QDir>
#include <QFile>
#include <QStatusBar>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace {

constexpr uint8_t kReplaceList = 1;   // SetIdmData's first byte
constexpr uint32_t kFirstUploadCount = 190;
constexpr int kIdentifyBytes = READER_IDENTIFY_ONE_BYTES;

// What a collection tick identifies, by the item index of "Tag Type".
struct Collected {
    TagType type;
    int idBytes;
    int compareLength;
    const char *prefix;
};
constexpr Collected kCollected[] = {
    {TAG_ISO18000_6B, 8, 18, "1*"},
    {TAG_GEN2_EPC, 12, 26, "4*"},
    {TAG_GEN2_TID, 8, 26, "6*"},
};

// ID bytes a list line holds by its type: 8 for ISO 18000-6B and Gen2 TID, 12 for the rest.
int IdBytesOf(uint8_t type) { return (type == TAG_ISO18000_6B || type == TAG_GEN2_TID) ? 8 : 12; }

// The digit rule of a download: "0" to "9" give 0 to 9, any other character its code minus 55,
// so "A" to "F" give 10 to 15 and nothing is refused.
uint8_t DigitValue(QChar c) {
    const unsigned code = c.unicode();
    if (code >= '0' && code <= '9') return static_cast<uint8_t>(code - 48);
    return static_cast<uint8_t>((code - 55) & 0xFF);
}

// A character past the end of a short line counts as "0".
QChar At(const QString &line, int i) { return i < line.size() ? line[i] : QLatin1Char('0'); }

// The character that the digit rule reads as `type`, for the line of a type other than 1, 4 or 6;
// "?" when that character would not be printable.
QChar TypeCharacter(uint8_t type) {
    const unsigned code = type <= 9 ? type + 48u : (type + 55u) & 0xFF;
    return (code > 32 && code < 127 && code != '*') ? QChar(code) : QLatin1Char('?');
}

// Compares at most n characters as unsigned bytes; the end of a text sorts before any character.
int CompareBounded(const QByteArray &a, const QByteArray &b, int n) {
    for (int i = 0; i < n; ++i) {
        const int ca = i < a.size() ? static_cast<uint8_t>(a[i]) : -1;
        const int cb = i < b.size() ? static_cast<uint8_t>(b[i]) : -1;
        if (ca != cb) return ca < cb ? -1 : 1;
        if (ca < 0) return 0;
    }
    return 0;
}

// A file's text with each line end (CR LF, a bare LF or a bare CR) as the memo's one; a last line
// without an end stays without one.
QString MemoText(const QString &text) {
    QString out = text;
    out.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    out.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return out;
}

// What a name that is no regular file stands for, as the error box tells it.
const char *KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a named pipe";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    return "not a regular file";
}

[[noreturn]] void NotAFile(const QString &shown, mode_t mode) {
    throw Exception(FormatMessage(QStringLiteral("Cannot open file \"%s\". It is %s, not a regular file."),
                                  {shown, QString::fromLatin1(KindOf(mode))}));
}

// Reads an ID-match file whole; raises the error the box shows when it cannot be read or is
// plainly no list (binary data, or far larger than 2001 lines could need).
QString ReadListFile(const QString &name) {
    const QString shown = QDir::toNativeSeparators(name);
    const QByteArray native = QFile::encodeName(name);
    const auto cannotOpen = [&](int error) {
        throw Exception(FormatMessage(QStringLiteral("Cannot open file \"%s\". %s"),
                                      {shown, QString::fromLocal8Bit(std::strerror(error))}));
    };
    // Looked at before it is opened: opening a pipe waits for a writer, and opening a device
    // can act on it.
    struct stat st{};
    if (stat(native.constData(), &st) != 0) cannotOpen(errno);
    if (!S_ISREG(st.st_mode)) NotAFile(shown, st.st_mode);
    // Non-blocking and checked again, in case the name was swapped for a pipe in between.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) cannotOpen(errno);
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        cannotOpen(EBADF);
    }
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) NotAFile(shown, st.st_mode);
    const QByteArray bytes = file.read(TForm1::kMaxIdMatchFileBytes + 1);
    if (file.error() != QFileDevice::NoError)
        throw Exception(FormatMessage(QStringLiteral("Cannot read file \"%s\". %s"), {shown, file.errorString()}));
    if (bytes.size() > TForm1::kMaxIdMatchFileBytes)
        throw Exception(FormatMessage(QStringLiteral("\"%s\" is too large for an ID match list."), {shown}));
    if (bytes.contains('\0'))
        throw Exception(FormatMessage(QStringLiteral("\"%s\" is not a text file."), {shown}));
    return MemoText(QString::fromLocal8Bit(bytes));
}

}  // namespace

void TForm1::BindIdMatchPage() {
    BitBtn34->OnClick = Bind(&TForm1::BitBtn34Click);
    BitBtn35->OnClick = Bind(&TForm1::BitBtn35Click);
    BitBtn36->OnClick = Bind(&TForm1::BitBtn36Click);
    BitBtn37->OnClick = Bind(&TForm1::BitBtn37Click);
    BitBtn39->OnClick = Bind(&TForm1::BitBtn39Click);
    BitBtn40->OnClick = Bind(&TForm1::BitBtn40Click);

    Timer7 = new TTimer(this);
    Timer7->setObjectName(QStringLiteral("Timer7"));
    Timer7->SetInterval(100);
    Timer7->OnTimer = Bind(&TForm1::Timer7Timer);

    PopupMenu6 = NewPopupMenu(this, QStringLiteral("PopupMenu6"));
    Clear1 = AddMenuItem(PopupMenu6, QStringLiteral("Clear1"), QStringLiteral("Clear"), Bind(&TForm1::Clear1Click));
    Memo3->SetPopupMenu(PopupMenu6);

    OpenDialog1 = new TOpenDialog(this);
    OpenDialog1->setObjectName(QStringLiteral("OpenDialog1"));
    OpenDialog1->SetFilter(QStringLiteral("Any File(*.*)|*.*|Text File(*.Txt)|*.Txt"));
    OpenDialog1->SetDefaultExt(QStringLiteral("txt"));
    OpenDialog1->SetFileName(QStringLiteral("Data.txt"));
    OpenDialog1->SetInitialDir(QDir::homePath());
}

void TForm1::ShowIdMatchPage() {}

void TForm1::BitBtn34Click(TObject *) {
    if (!OpenDialog1->Execute()) return;
    Memo3->SetText(ReadListFile(OpenDialog1->FileName()));
    const int n = Memo3->Lines()->Count();
    AddResultLine(QStringLiteral("Load ") + QString::number(n) + QStringLiteral(" ID Match Data Successfully !"));
    Label32->SetCaption(QString::number(n));
}

void TForm1::BitBtn35Click(TObject *) { SaveWithBackup(*Memo3->Lines(), SaveDialog1); }

void TForm1::BitBtn36Click(TObject *) {
    Memo3->Clear();
    std::vector<TagRecord> records(kIdMatchRecords);
    QStringList lines;
    uint8_t more = 1;
    uint32_t count = kFirstUploadCount;
    // Ends on the last part, a failure, a call that brings nothing, or a full list: a reader that
    // keeps saying "more" cannot hold the window.
    while (more != 0 && lines.size() < kIdMatchRecords) {
        if (GetIdmData(g_ReaderHandle, &more, &count, records.data()) != 0) break;
        if (count == 0) break;
        const uint32_t room = uint32_t(kIdMatchRecords - lines.size());
        const uint32_t delivered = std::min(count, room);
        for (uint32_t i = 0; i < delivered; ++i) lines << IdMatchLine(records[i]);
    }
    // Each line as the program adds it, its line end included.
    QString text;
    for (const QString &line : lines) text += line + QLatin1Char('\n');
    Memo3->SetText(text);
    const int n = Memo3->Lines()->Count();
    AddResultLine(QStringLiteral("Read  ") + QString::number(n) + QStringLiteral(" ID Match Data Successfully !"));
    Label32->SetCaption(QString::number(n));
}

void TForm1::BitBtn37Click(TObject *) {
    const TStrings &list = *Memo3->Lines();
    const int n = list.Count();
    if (n > kIdMatchRecords) {
        AddResultLine(QStringLiteral("Download ID Match Data Refused ! The list holds %1 lines, the reader at most %2 !")
                          .arg(n)
                          .arg(kIdMatchRecords));
        return;
    }
    // Zeroed, so that the antenna and ID-length bytes the program leaves alone hold nothing.
    std::vector<TagRecord> records(kIdMatchRecords);
    uint8_t idLength = 12;
    for (int i = 0; i < n; ++i) {
        records[i] = IdMatchRecord(list.Strings(i));
        idLength = static_cast<uint8_t>(IdBytesOf(records[i].type));
    }
    AddResultLine(QStringLiteral("Downloading ID Match Data ..."));
    StatusBar1->repaint();
    const ReaderStatus status = SetIdmData(g_ReaderHandle, kReplaceList, idLength, uint32_t(n), records.data());
    AddResultLine(status == 0 ? QStringLiteral("Download ID Match Data Successfully !")
                              : QStringLiteral("Download ID Match Data Failedly !"));
}

void TForm1::BitBtn39Click(TObject *) {
    Timer7->SetEnabled(true);
    BitBtn39->SetEnabled(false);
    BitBtn40->SetEnabled(true);
}

void TForm1::BitBtn40Click(TObject *) {
    BitBtn39->SetEnabled(true);
    BitBtn40->SetEnabled(false);
    Timer7->SetEnabled(false);
}

void TForm1::Timer7Timer(TObject *) {
    const int index = RadioGroup4->ItemIndex();
    if (index >= 0 && index < int(std::size(kCollected))) {
        const Collected &c = kCollected[index];
        uint8_t id[kIdentifyBytes] = {};
        if (IdentifySingleTag(g_ReaderHandle, c.type, id) == 0)
            InsertIdSorted(QLatin1String(c.prefix) + BytesToHex(id, c.idBytes, false), c.compareLength);
    }
    Label32->SetCaption(QString::number(Memo3->Lines()->Count()));
}

void TForm1::Clear1Click(TObject *) { Memo3->Clear(); }

void TForm1::InsertIdSorted(const QString &Line, int L) {
    TStrings *lines = Memo3->Lines();
    const int n = lines->Count();
    if (n == 0) {
        lines->Add(Line);
        return;
    }
    const QByteArray key = Line.toLocal8Bit();
    for (int i = 0; i < n; ++i) {
        const int c = CompareBounded(key, lines->Strings(i).toLocal8Bit(), L);
        if (c == 0) return;
        if (c < 0) {
            lines->Insert(i, Line);
            return;
        }
    }
    lines->Add(Line);
}

TagRecord TForm1::IdMatchRecord(const QString &line) {
    TagRecord r{};
    r.type = DigitValue(At(line, 0));
    const int bytes = IdBytesOf(r.type);
    for (int k = 0; k < bytes; ++k)
        r.id[k] = static_cast<uint8_t>(DigitValue(At(line, 2 + 2 * k)) * 16 + DigitValue(At(line, 3 + 2 * k)));
    return r;
}

QString TForm1::IdMatchLine(const TagRecord &record) {
    QString prefix;
    switch (record.type) {
    case TAG_ISO18000_6B: prefix = QStringLiteral("1*"); break;
    case TAG_GEN2_EPC: prefix = QStringLiteral("4*"); break;
    case TAG_GEN2_TID: prefix = QStringLiteral("6*"); break;
    default: prefix = QString(TypeCharacter(record.type)) + QLatin1Char('*'); break;
    }
    return prefix + BytesToHex(record.id, IdBytesOf(record.type), false);
}
