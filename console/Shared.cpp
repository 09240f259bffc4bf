/*
 * Builds short texts that several console pages share, each by plain concatenation with no state
 * kept between calls.
 */
#include "Shared.h"

namespace console {

QString TimePieces(const TForm1::OperationSpan &t, const char *head, const char *min, const char *sec,
                   const char *tail) {
    QString text = QString::fromUtf8(head);
    text += QString::number(t.minutes);
    text += QString::fromUtf8(min);
    text += QString::number(t.seconds);
    text += QString::fromUtf8(sec);
    text += QString::number(t.milliseconds);
    text += QStringLiteral("ms");
    text += QString::fromUtf8(tail);
    return text;
}

QString CountingPattern(int last) {
    QString text;
    // A zero or negative last reserves nothing and leaves the text empty; for last 3, the loop
    // appends ByteToHex of 1, 2 and 3.
    text.reserve(2 * (last > 0 ? last : 0));
    for (int i = 1; i <= last; ++i) text += TForm1::ByteToHex(static_cast<uint8_t>(i));
    return text;
}

QString TagCountText(const QString &head, int rows) {
    return head + QString::number(rows);
}

}  // namespace console
