// Two lists of ID-match lines that differ in every line and in length, so that a file holding
// either one whole is told apart from a torn or mixed one.
#pragma once

#include <QByteArray>

inline QByteArray TestList(char which, int lines) {
    QByteArray bytes;
    bytes.reserve(qsizetype(lines) * 28);
    for (int i = 0; i < lines; ++i) {
        bytes += which == 'A' ? "4*" : "6*";
        bytes += QByteArray::number(i, 16).toUpper().rightJustified(which == 'A' ? 24 : 16, which);
        bytes += "\r\n";
    }
    return bytes;
}
