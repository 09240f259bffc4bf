// Number and date conversions with the VCL's rules and error texts, and the user's formats.
//
// StrToInt takes a 32-bit signed decimal (leading blanks and a sign allowed) or a hex number
// written "$1F" or "0x1F"; anything else, an empty text or a value out of range raises
// EConvertError("'<text>' is not a valid integer value"). The text is inserted as an
// argument, so a '%' in it is shown as typed.
//
// Formats are Qt format strings taken from the user's locale; the long time format has its
// time-zone part removed. TDateTime is QDateTime in local time.
#pragma once

#include "VclCore.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <cstdint>

using TDateTime = QDateTime;

int StrToInt(const QString &text);
int StrToIntDef(const QString &text, int defaultValue);
bool TryStrToInt(const QString &text, int &value);
int64_t StrToInt64(const QString &text);
QString IntToStr(int64_t value);
QString IntToHex(int64_t value, int digits);   // upper case, at least `digits` digits

double StrToFloat(const QString &text);         // "'%s' is not a valid floating point value"
bool TryStrToFloat(const QString &text, double &value);
QString FloatToStr(double value);                // general format, up to 15 significant digits

QString DropTimeZone(const QString &qtTimeFormat);   // "HH:mm:ss t" -> "HH:mm:ss"
QString LongTimeFormat();    // e.g. "HH:mm:ss" or "h:mm:ss AP", never a time zone
QString ShortTimeFormat();
QString ShortDateFormat();   // e.g. "dd/MM/yyyy"
QString LongDateFormat();
QChar DecimalSeparator();

TDateTime Now();
QDate Date();
QTime Time();

QString TimeToStr(const QTime &time);            // LongTimeFormat
QString DateToStr(const QDate &date);            // ShortDateFormat
QString DateTimeToStr(const TDateTime &value);   // date, blank, time; the time left out at midnight
QString FormatDateTime(const QString &qtFormat, const TDateTime &value);

// Parse with the user's formats; raise EConvertError with "''%s'' is not a valid date and
// time", "'%s' is not a valid date", "'%s' is not a valid time".
TDateTime StrToDateTime(const QString &text);
QDate StrToDate(const QString &text);
QTime StrToTime(const QString &text);

// A date and time from its fields; fields that form none (month 0, a year outside 1..9999)
// raise EConvertError("''%s'' is not a valid date and time"), the fields shown as
// "year/month/day hour:minute:second.ms" with the user's separators.
TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int millisecond);

// Builds a message from a fixed pattern with %s parts filled in order from args; the args are
// never read as patterns themselves.
QString FormatMessage(const QString &pattern, const QStringList &args);
