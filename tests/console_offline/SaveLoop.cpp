// Saves two lists in turn under one name until it is killed: the subject of the kill tests.
//   console_save_loop FILE LINES
// Prints "ready" before the first save and "saved" after each.
#include <cstdio>
#include <cstdlib>

#include "SaveWithBackup.h"
#include "TestLists.h"
#include "VclCore.h"

int main(int argc, char **argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s FILE LINES\n", argv[0]);
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const int lines = std::atoi(argv[2]);
    const QByteArray lists[] = {TestList('B', lines), TestList('A', lines)};
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::puts("ready");
    for (unsigned i = 0;; ++i) {
        try {
            SaveListFile(path, lists[i % 2]);
        } catch (const Exception &e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 1;
        }
        std::puts("saved");
    }
}
