/*
 * Implements VCL-style number and date conversions over Qt. The Try forms return a flag; the
 * others raise EConvertError through ConvertError, which fills the offending text into a fixed
 * pattern with FormatMessage. The 32-bit and 64-bit integer entry points share one range-checked
 * ParseInt. Every format and the decimal separator come from the system locale through UserLocale.
 * Time formats pass through DropTimeZone, and short date formats are widened to four-digit years.
 */
#include "VclSysUtils.h"

#include <QLocale>

#include <cmath>
#include <limits>

// Each "%s" takes the next arg in order. Once args run out it becomes empty, extra args are
// dropped, and any other '%' is copied as is, so "%d%s" with {"x"} gives "%dx".
QString FormatMessage(const QString &pattern, const QStringList &args) {
    QString out;
    int next = 0;
    for (int i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == QLatin1Char('%') && i + 1 < pattern.size() && pattern[i + 1] == QLatin1Char('s')) {
            if (next < args.size()) out += args[next];
            // Advanced even when no arg is left, so every later "%s" also comes out empty.
            ++next;
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

namespace {

// The text goes in as an argument, so a '%' inside it is never read as a placeholder.
[[noreturn]] void ConvertError(const char *pattern, const QString &text) {
    throw EConvertError(FormatMessage(QString::fromLatin1(pattern), {text}));
}

// Decimal with optional sign, or hex as "$1F" / "0x1F"; leading blanks allowed, nothing after.
bool ParseInt(const QString &text, int64_t low, int64_t high, int64_t &value) {
    int i = 0;
    const int n = text.size();
    while (i < n && text[i] == QLatin1Char(' ')) ++i;
    bool negative = false;
    // A sign comes before any hex prefix, so "-$1F" parses, but no blank may follow the sign.
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    bool hex = false;
    if (i < n && text[i] == QLatin1Char('$')) {
        hex = true;
        ++i;
    } else if (i + 1 < n && text[i] == QLatin1Char('0') && (text[i + 1] == QLatin1Char('x') || text[i + 1] == QLatin1Char('X'))) {
        hex = true;
        i += 2;
    }
    // A text holding only blanks, a sign or a prefix has no digits and fails.
    if (i >= n) return false;
    // Magnitudes are gathered unsigned; hex may fill all bits, as "$FFFFFFFF" gives -1.
    const uint64_t hexLimit = high == std::numeric_limits<int64_t>::max() ? std::numeric_limits<uint64_t>::max()
                                                                          : static_cast<uint64_t>(high) * 2 + 1;
    // A negative decimal may reach the size of low itself. For the 32-bit range that is
    // 2147483648, computed as -(low+1)+1 so that negating low cannot overflow.
    const uint64_t decLimit = negative ? static_cast<uint64_t>(-(low + 1)) + 1 : static_cast<uint64_t>(high);
    uint64_t magnitude = 0;
    // Every remaining character must be a digit of the base, so a trailing blank or any other
    // letter fails the whole text.
    for (; i < n; ++i) {
        const QChar c = text[i];
        int digit;
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digit = c.unicode() - '0';
        else if (hex && c >= QLatin1Char('a') && c <= QLatin1Char('f'))
            digit = c.unicode() - 'a' + 10;
        else if (hex && c >= QLatin1Char('A') && c <= QLatin1Char('F'))
            digit = c.unicode() - 'A' + 10;
        else
            return false;
        const uint64_t base = hex ? 16 : 10;
        const uint64_t limit = hex ? hexLimit : decLimit;
        // Checked before multiplying: magnitude no greater than (limit - digit) / base guarantees
        // magnitude * base + digit stays within limit, so the uint64 never wraps. For example,
        // decimal 2147483648 passes only when negative.
        if (magnitude > (limit - digit) / base) return false;
        magnitude = magnitude * base + digit;
    }
    if (hex) {
        int64_t v;
        // Hex values above high wrap into the negatives by subtracting hexLimit + 1. For 32 bits,
        // $80000000 becomes -2147483648 and $FFFFFFFF becomes -1. The 64-bit range takes the
        // cast's own wrap instead.
        if (high == std::numeric_limits<int64_t>::max())
            v = static_cast<int64_t>(magnitude);
        else
            v = magnitude > static_cast<uint64_t>(high) ? static_cast<int64_t>(magnitude) - static_cast<int64_t>(hexLimit) - 1
                                                        : static_cast<int64_t>(magnitude);
        // The sign applies after wrapping, so "-$FFFFFFFF" gives 1. The range check then rejects
        // results such as "-$80000000", whose negation is 2147483648.
        value = negative ? -v : v;
        return value >= low && value <= high;
    }
    // Negating in unsigned arithmetic and converting back turns magnitude 2147483648 into
    // -2147483648. decLimit has already kept the value inside the range.
    value = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
    return true;
}

}  // namespace

// Each apostrophe toggles the quoted state and is kept, so quoted literal text containing 't'
// survives. Every unquoted 't' is dropped together with the blanks already written before it, and
// the result is trimmed at both ends.
QString DropTimeZone(const QString &format) {
    // Remove the time-zone letters outside quotes, with the blanks before them.
    QString out;
    bool quoted = false;
    for (int i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c == QLatin1Char('\'')) quoted = !quoted;
        if (!quoted && c == QLatin1Char('t')) {
            while (!out.isEmpty() && out.back() == QLatin1Char(' ')) out.chop(1);
            continue;
        }
        out += c;
    }
    return out.trimmed();
}

namespace {

// Every format and separator in these conversions is taken from the system locale through this one
// place.
QLocale UserLocale() {
    return QLocale::system();
}

}  // namespace

// Parses within the 32-bit range, so hex up to $FFFFFFFF is accepted and wraps, while decimal
// 2147483648 fails.
bool TryStrToInt(const QString &text, int &value) {
    int64_t v;
    if (!ParseInt(text, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), v)) return false;
    value = static_cast<int>(v);
    return true;
}

int StrToInt(const QString &text) {
    int v;
    if (!TryStrToInt(text, v)) ConvertError("'%s' is not a valid integer value", text);
    return v;
}

// Any text that TryStrToInt rejects, an empty one included, yields defaultValue.
int StrToIntDef(const QString &text, int defaultValue) {
    int v;
    return TryStrToInt(text, v) ? v : defaultValue;
}

// Same syntax and error text as StrToInt, over the full 64-bit range.
int64_t StrToInt64(const QString &text) {
    int64_t v;
    if (!ParseInt(text, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(), v))
        ConvertError("'%s' is not a valid integer value", text);
    return v;
}

QString IntToStr(int64_t value) {
    return QString::number(value);
}

// Negative values show as their 64-bit two's complement, so -1 gives sixteen F digits. digits only
// pads with zeros and never truncates, so IntToHex(255, 1) gives "FF".
QString IntToHex(int64_t value, int digits) {
    return QString::number(static_cast<quint64>(value), 16).toUpper().rightJustified(digits, QLatin1Char('0'));
}

// Only the user's decimal separator is accepted. Where it is ',', a text containing '.' is
// refused, then every ',' becomes '.' so the C locale reads "1,5" as 1.5. Infinite or NaN results
// fail.
bool TryStrToFloat(const QString &text, double &value) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return false;
    QString normal = t;
    const QChar sep = DecimalSeparator();
    if (sep != QLatin1Char('.')) {
        if (normal.contains(QLatin1Char('.'))) return false;
        normal.replace(sep, QLatin1Char('.'));
    }
    bool ok = false;
    const double v = QLocale::c().toDouble(normal, &ok);
    if (!ok || !std::isfinite(v)) return false;
    value = v;
    return true;
}

double StrToFloat(const QString &text) {
    double v;
    if (!TryStrToFloat(text, v)) ConvertError("'%s' is not a valid floating point value", text);
    return v;
}

// Qt writes exponents like "1e+20"; only then is the text upper-cased to "1E+20". The '.' is
// swapped for the user's separator last, matching what TryStrToFloat expects.
QString FloatToStr(double value) {
    QString s = QString::number(value, 'g', 15);
    if (s.contains(QLatin1Char('e'))) {
        // The VCL writes exponents as "E+NN".
        s = s.toUpper();
    }
    const QChar sep = DecimalSeparator();
    if (sep != QLatin1Char('.')) s.replace(QLatin1Char('.'), sep);
    return s;
}

QString LongTimeFormat() { return DropTimeZone(UserLocale().timeFormat(QLocale::LongFormat)); }
QString ShortTimeFormat() { return DropTimeZone(UserLocale().timeFormat(QLocale::ShortFormat)); }
QString ShortDateFormat() {
    // A two-digit year would read back as the 1900s; the VCL's short dates carry four.
    QString f = UserLocale().dateFormat(QLocale::ShortFormat);
    // replace changes every "yy", so "d.M.yy" becomes "d.M.yyyy".
    if (f.contains(QLatin1String("yy")) && !f.contains(QLatin1String("yyyy"))) f.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return f;
}
QString LongDateFormat() { return UserLocale().dateFormat(QLocale::LongFormat); }
// Only the first character of the locale's decimal point is used, with '.' when it is empty.
QChar DecimalSeparator() {
    const QString s = UserLocale().decimalPoint();
    return s.isEmpty() ? QLatin1Char('.') : s.front();
}

TDateTime Now() { return QDateTime::currentDateTime(); }
QDate Date() { return QDate::currentDate(); }
QTime Time() { return QTime::currentTime(); }

QString TimeToStr(const QTime &time) { return UserLocale().toString(time, LongTimeFormat()); }
QString DateToStr(const QDate &date) { return UserLocale().toString(date, ShortDateFormat()); }

// Only exactly 00:00:00.000 drops the time; one millisecond past midnight keeps it.
QString DateTimeToStr(const TDateTime &value) {
    const QString date = DateToStr(value.date());
    if (value.time() == QTime(0, 0)) return date;
    return date + QLatin1Char(' ') + TimeToStr(value.time());
}

// qtFormat is a Qt pattern rendered with the user's locale, so month and day names follow that
// locale.
QString FormatDateTime(const QString &qtFormat, const TDateTime &value) {
    return UserLocale().toString(value, qtFormat);
}

// The text is trimmed before parsing, but the error quotes it as given.
QDate StrToDate(const QString &text) {
    const QDate d = UserLocale().toDate(text.trimmed(), ShortDateFormat());
    if (!d.isValid()) ConvertError("'%s' is not a valid date", text);
    return d;
}

// The long format is tried first, then the short one, so a text without seconds can still match a
// short format that has none.
QTime StrToTime(const QString &text) {
    const QString t = text.trimmed();
    QTime time = UserLocale().toTime(t, LongTimeFormat());
    if (!time.isValid()) time = UserLocale().toTime(t, ShortTimeFormat());
    if (!time.isValid()) ConvertError("'%s' is not a valid time", text);
    return time;
}

// Three attempts in order: date plus long time, date plus short time, then a bare date taken as
// midnight. Date and time must be separated by exactly one blank.
TDateTime StrToDateTime(const QString &text) {
    const QString t = text.trimmed();
    const QLocale loc = UserLocale();
    QDateTime v = loc.toDateTime(t, ShortDateFormat() + QLatin1Char(' ') + LongTimeFormat());
    if (!v.isValid()) v = loc.toDateTime(t, ShortDateFormat() + QLatin1Char(' ') + ShortTimeFormat());
    if (!v.isValid()) {
        const QDate d = loc.toDate(t, ShortDateFormat());
        if (d.isValid()) v = QDateTime(d, QTime(0, 0));
    }
    if (!v.isValid()) ConvertError("''%s'' is not a valid date and time", text);
    return v;
}

namespace {

// The first character of a format that is not a field letter: "dd/MM/yyyy" gives '/'.
QChar SeparatorOf(const QString &format, QChar fallback) {
    // Digits and blanks count as separators too, so "h:mm:ss AP" gives ':', and a format of only
    // letters and quotes gives fallback.
    for (const QChar c : format)
        if (!c.isLetter() && c != QLatin1Char('\'')) return c;
    return fallback;
}

}  // namespace

// QDate accepts years outside 1..9999, so the explicit bounds are needed to refuse them.
TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int millisecond) {
    const QDate date(year, month, day);
    const QTime time(hour, minute, second, millisecond);
    // Without a time zone, so that a time in a daylight-saving gap keeps its fields.
    if (year >= 1 && year <= 9999 && date.isValid() && time.isValid()) return QDateTime(date, time, Qt::UTC);
    const QChar ds = SeparatorOf(ShortDateFormat(), QLatin1Char('/'));
    const QChar ts = SeparatorOf(LongTimeFormat(), QLatin1Char(':'));
    // Invalid fields are echoed raw without zero padding. With '/', ':' and '.' separators, the
    // fields 10, 0, 5, 9, 3, 0, 7 show as "10/0/5 9:3:0.7".
    const QString fields = QString::number(year) + ds + QString::number(month) + ds + QString::number(day) +
                           QLatin1Char(' ') + QString::number(hour) + ts + QString::number(minute) + ts +
                           QString::number(second) + DecimalSeparator() + QString::number(millisecond);
    // ConvertError never returns, so no value follows.
    ConvertError("''%s'' is not a valid date and time", fields);
}
