// Log lines that end in an operation time: the expected text with '#' where a number goes.
#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <string>

namespace gen2test {

// True when `actual` is `pattern` with each '#' standing for one decimal number.
inline bool MatchesTimed(const std::string &actual, const std::string &pattern) {
    QStringList parts;
    for (const QString &piece : QString::fromStdString(pattern).split(QLatin1Char('#')))
        parts << QRegularExpression::escape(piece);
    const QRegularExpression re(QLatin1Char('^') + parts.join(QStringLiteral("\\d+")) + QLatin1Char('$'));
    return re.match(QString::fromStdString(actual)).hasMatch();
}

}  // namespace gen2test

#define EXPECT_TIMED(actual, pattern) \
    EXPECT_TRUE(gen2test::MatchesTimed((actual), (pattern))) << "line:    " << (actual) << "\nwanted:  " << (pattern)
