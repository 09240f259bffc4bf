/*
 * Implements the application object, the error box every event handler reports through, and the
 * string-list base with its plain list. Dispatch runs a handler and routes any exception through
 * ShowException to ShowErrorMessage, which either hands the text to a test hook or shows a modal
 * box titled with the stored title. TStrings builds Add, AddStrings, Assign, IndexOf and the CR LF
 * text form on a subclass's Count, Strings and Insert. TStringList keeps a QStringList and
 * bounds-checks every access through IndexError.
 */
#include "VclCore.h"
#include "VclMenus.h"

#include <QMessageBox>

namespace {
TApplication theApplication;
}

// Points at the instance above, so Application is usable without any setup call.
TApplication *const Application = &theApplication;

// Returns at once when a Qt application already exists, so a second call changes nothing.
void TApplication::Initialize(const char *programName) {
    if (QApplication::instance()) return;
    // Qt sees the program name and nothing else, so no option given on a command line reaches it.
    static int argc = 1;
    // Static because QApplication keeps references to argc and argv for as long as it lives;
    // qstrncpy cuts a longer name to 255 characters and always ends it with a null.
    static char name[256];
    qstrncpy(name, programName ? programName : "program", sizeof name);
    static char *argv[] = {name, nullptr};
    ownApp_ = new QApplication(argc, argv);
}

int TApplication::Run() {
    // Creates the Qt application under the default name if no one called Initialize first.
    Initialize();
    return QApplication::exec();
}

void TApplication::Terminate() {
    QApplication::quit();
}

void TApplication::ProcessMessages() {
    QApplication::processEvents();
}

void TApplication::SetTitle(const QString &title) {
    title_ = title;
}

// Returns true only when the handler finishes normally; a std::exception goes through
// ShowException, and anything else is shown as "Unknown error".
bool TApplication::Dispatch(const std::function<void()> &handler) {
    try {
        handler();
        return true;
    } catch (const std::exception &e) {
        ShowException(e);
    } catch (...) {
        ShowErrorMessage(QStringLiteral("Unknown error"));
    }
    return false;
}

void TApplication::ShowException(const std::exception &e) {
    // An Exception gives its QString as it is; any other exception's what() is read as UTF-8.
    if (auto *ex = dynamic_cast<const Exception *>(&e))
        ShowErrorMessage(ex->Message());
    else
        ShowErrorMessage(QString::fromUtf8(e.what()));
}

void TApplication::ShowErrorMessage(const QString &message) {
    // The hook replaces the box completely and gets the message unchanged.
    if (errorHook_) {
        errorHook_(message);
        return;
    }
    QString text = message;
    // The VCL box ends a message with a full stop when it has none.
    if (!text.isEmpty() && text.back() > QLatin1Char('.')) text += QLatin1Char('.');
    QMessageBox box(QMessageBox::Critical, title_, text, QMessageBox::Ok, QApplication::activeWindow());
    box.exec();   // a nested loop: timers keep ticking meanwhile
}

// Appends through the subclass's Insert and returns the new index: a list of 3 strings gives 3.
int TStrings::Add(const QString &s) {
    const int at = Count();
    Insert(at, s);
    return at;
}

void TStrings::AddStrings(const QStringList &list) {
    // The update bracket lets a subclass rebuild once for the whole list instead of once per
    // string.
    BeginUpdate();
    for (const QString &s : list) Add(s);
    EndUpdate();
}

void TStrings::Assign(const QStringList &list) {
    BeginUpdate();
    Clear();
    for (const QString &s : list) Add(s);
    EndUpdate();
}

// Returns the first case-insensitive match, or -1 when none matches or the list is empty.
int TStrings::IndexOf(const QString &s) const {
    const int n = Count();
    for (int i = 0; i < n; ++i)
        if (Strings(i).compare(s, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

QStringList TStrings::ToStringList() const {
    QStringList out;
    const int n = Count();
    out.reserve(n);
    for (int i = 0; i < n; ++i) out << Strings(i);
    return out;
}

// The last line gets a CR LF as well; an empty list gives an empty string.
QString TStrings::Text() const {
    QString out;
    const int n = Count();
    for (int i = 0; i < n; ++i) {
        out += Strings(i);
        out += QLatin1String("\r\n");
    }
    return out;
}

void TStrings::SetText(const QString &text) {
    // Tracing "a\r\nb\r\n": the split gives "a\r", "b\r" and "", the trailing "" is dropped and
    // each "\r" is chopped, leaving "a" and "b". Only one trailing empty piece goes, so "a\n\n"
    // gives "a" and "". An empty text gives an empty list.
    QStringList parts = text.split(QLatin1Char('\n'));
    if (!parts.isEmpty() && parts.back().isEmpty()) parts.removeLast();
    for (QString &p : parts)
        if (p.endsWith(QLatin1Char('\r'))) p.chop(1);
    Assign(parts);
}

void TStrings::IndexError(int index) {
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

QString TStringList::Strings(int index) const {
    if (index < 0 || index >= list_.size()) IndexError(index);
    return list_.at(index);
}

void TStringList::SetStrings(int index, const QString &s) {
    if (index < 0 || index >= list_.size()) IndexError(index);
    list_[index] = s;
}

void TStringList::Insert(int index, const QString &s) {
    // Insert accepts index == size, which appends; the other accessors need 0..size-1.
    if (index < 0 || index > list_.size()) IndexError(index);
    list_.insert(index, s);
}

void TStringList::Delete(int index) {
    if (index < 0 || index >= list_.size()) IndexError(index);
    list_.removeAt(index);
}

// Lets the control template in the header open a menu while knowing TPopupMenu only by its forward
// declaration.
void VclPopup(TPopupMenu *menu, const QPoint &globalPos) {
    menu->Popup(globalPos);
}
