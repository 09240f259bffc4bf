// The console as an operator meets it: the real window, offscreen, through the real libReader.so
// to `reader-sim --tags N`, running the repeated multiple-tag Gen2 EPC identification at the
// "10ms" interval with the "Tag" page showing. Next to it, the same identifications fed to a bare
// QTreeView over a plain table model in a window of its own (no log, no panel, no edits): the
// list a Qt engineer would write first. Each side runs in a process of its own and is measured by
// that process's CPU time (all threads, paint included) from one tick to the next.
//
//   first:  ticks whose 100 records are all new rows, while the list grows through its upper half
//   fresh:  (console, 100 rows) the list emptied by "Clear Info" before every tick, so that each
//           tick's records are first sightings at 0 to 100 rows; the clearing is not counted
//   known:  ticks once every tag of the field is listed; the simulator goes round the field, so
//           the 100 records of a tick lie spread over the whole sorted list
//
// Start-up: from exec to the end of the first paint of the window, the console against a bare
// window with a table and a text edit, alternated, median of several runs each.
//
// Left out: the simulator's own CPU (another process), the wall-clock tick period, and the exit.
// Run by hand: build/bin/console_bench [--rows 100,10000,100000] [--known 200] [--starts 15]
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QAbstractTableModel>
#include <QTableWidget>
#include <QTimer>
#include <QTreeView>

#include <fcntl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "Main.h"
#include "SimProcess.h"

namespace {

constexpr int kPerTick = 100;

int64_t CpuNs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

int64_t WallNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// What each side records at the start of every tick: its CPU so far and its row count.
struct Sample {
    int64_t cpu;
    int rows;
};

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

// Splits the per-tick CPU into the two phases and prints "first <median ms> <ticks>" and
// "known ...". A tick's cost runs from its start to the next tick's start, so its repaint and
// whatever else the process did in between count with it.
void Report(const std::vector<Sample> &s, int field, int skipKnown) {
    std::vector<double> first, known;
    for (size_t k = 0; k + 1 < s.size(); ++k) {
        const double ms = double(s[k + 1].cpu - s[k].cpu) / 1e6;
        const int grew = s[k + 1].rows - s[k].rows;
        if (grew == kPerTick && s[k].rows >= field / 2 - kPerTick) first.push_back(ms);
        if (grew == 0 && s[k].rows == field) known.push_back(ms);
    }
    if (int(known.size()) > skipKnown) known.erase(known.begin(), known.begin() + skipKnown);
    std::printf("first %.4f %zu\nknown %.4f %zu\n", Median(first), first.size(), Median(known), known.size());
    std::fflush(stdout);
}

// Ticks needed to list a field of n tags once, then `known` more, then one to close the last.
int TicksFor(int field, int known) {
    return (field + kPerTick - 1) / kPerTick + known + 1;
}

// ---- the console

// fresh: "Clear Info" on the Tag page before every tick (outside the measured CPU), so that
// every tick meets an empty list and its 100 records are first sightings at 0 to 100 rows.
int RunConsole(const std::string &address, int field, int known, bool fresh) {
    Application->Initialize("console-bench");
    Application->SetTitle(QStringLiteral("Lumetto"));
    Application->SetErrorHook([](const QString &message) { qFatal("error box: %s", qPrintable(message)); });
    TForm1 window;
    Form1 = &window;
    window.show();
    QApplication::processEvents();

    window.ComboBox1->SetItemIndex(window.ComboBox1->Items()->IndexOf(QStringLiteral("TCP/IP")));
    FireEvent(window.ComboBox1->OnChange, window.ComboBox1);
    window.Edit18->SetText(QString::fromStdString(address));
    window.Button1->Click();
    if (window.StatusBar1->Panels(1)->Text() != QLatin1String("Communication Valid")) qFatal("no link");

    // The operator's view: the Gen2 page where Start is, the tag list below.
    window.PageControl1->SetActivePageIndex(1);
    FireEvent(window.PageControl1->OnChange, window.PageControl1);
    window.PageControl2->SetActivePageIndex(0);
    window.PageControl4->SetActivePageIndex(1);
    window.RadioButton4->SetChecked(true);
    window.ComboBox5->SetItemIndex(0);   // "10ms"
    const int ticks = TicksFor(field, known);
    window.Edit8->SetText(QString::number(ticks));
    QApplication::processEvents();
    const QSize listSize = window.ListView1->size();

    std::vector<Sample> samples;
    samples.reserve(size_t(ticks) + 1);
    TNotifyEvent tick = window.Timer3->OnTimer;
    window.Timer3->OnTimer = [&](TObject *sender) {
        if (fresh && !samples.empty()) {
            // Counted as the tick before's: it met an empty list and grew it by 100.
            samples.push_back({CpuNs(), kPerTick});
            window.BitBtn2->Click();
            samples.push_back({CpuNs(), 0});
        } else {
            samples.push_back({CpuNs(), window.ListView1->Count()});
        }
        if (int(samples.size()) >= ticks) {
            window.BitBtn14->Click();
            QApplication::quit();
            return;
        }
        tick(sender);
    };
    window.BitBtn13->Click();
    QApplication::exec();
    std::printf("size %d %d\n", listSize.width(), listSize.height());
    if (fresh) {
        // Pairs of (start, end) of each tick: only the tick's own span counts.
        std::vector<double> first;
        for (size_t k = 2; k + 1 < samples.size(); k += 2) first.push_back(double(samples[k + 1].cpu - samples[k].cpu) / 1e6);
        std::printf("first %.4f %zu\nknown 0 0\n", Median(first), first.size());
    } else {
        Report(samples, field, 5);
    }
    window.Button2->Click();
    return 0;
}

// ---- the bare list

// The same key text the console makes: two hex digits and two blanks per byte.
QString Key(const uint8_t *id, int n) {
    static const char digits[] = "0123456789ABCDEF";
    QString s;
    s.reserve(n * 4);
    for (int i = 0; i < n; ++i) {
        s += QLatin1Char(digits[id[i] >> 4]);
        s += QLatin1Char(digits[id[i] & 15]);
        s += QLatin1String("  ");
    }
    return s;
}

// The plain model: rows in a vector of pointers kept in key order, found by binary search; one insert
// signal per new row and one change signal per raised count, as written first.
class PlainModel : public QAbstractTableModel {
public:
    struct Row {
        QString key, type, antenna;
        int count;
    };
    int rowCount(const QModelIndex &parent) const override { return parent.isValid() ? 0 : int(rows_.size()); }
    int columnCount(const QModelIndex &parent) const override { return parent.isValid() ? 0 : 4; }
    QVariant data(const QModelIndex &index, int role) const override {
        const Row &r = *rows_[size_t(index.row())];
        if (role == Qt::TextAlignmentRole)
            return int(index.column() == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
        if (role != Qt::DisplayRole) return {};
        switch (index.column()) {
        case 0: return r.key;
        case 1: return r.type;
        case 2: return r.antenna;
        default: return QString::number(r.count);
        }
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        static const char *names[] = {"Tag ID", "Type", "Antenna", "Count"};
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section > 3) return {};
        return QString::fromLatin1(names[section]);
    }
    void See(const TagRecord &record) {
        const QString key = Key(record.id, 12);
        auto it = std::lower_bound(rows_.begin(), rows_.end(), key,
                                   [](const std::unique_ptr<Row> &r, const QString &k) { return r->key < k; });
        const int row = int(it - rows_.begin());
        if (it != rows_.end() && (*it)->key == key) {
            ++(*it)->count;
            emit dataChanged(index(row, 3), index(row, 3), {Qt::DisplayRole});
            return;
        }
        beginInsertRows({}, row, row);
        rows_.insert(it, std::make_unique<Row>(Row{key, QString::number(record.type), QString::number(record.antenna), 1}));
        endInsertRows();
    }

private:
    std::vector<std::unique_ptr<Row>> rows_;
};

int RunBare(int argc, char **argv, const std::string &address, int field, int known, QSize size) {
    QApplication app(argc, argv);
    PlainModel model;
    QTreeView view;
    view.setModel(&model);
    view.setRootIsDecorated(false);
    view.setUniformRowHeights(true);
    const int widths[] = {240, 60, 60, 80};
    for (int c = 0; c < 4; ++c) view.setColumnWidth(c, widths[c]);
    view.resize(size);
    view.show();
    QApplication::processEvents();

    ReaderHandle handle = 0;
    if (OpenReader(&handle, PORT_TCPIP, address.c_str()) != 0) qFatal("no link");

    const int ticks = TicksFor(field, known);
    std::vector<Sample> samples;
    samples.reserve(size_t(ticks) + 1);
    QTimer timer;
    timer.setSingleShot(true);
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        samples.push_back({CpuNs(), model.rowCount({})});
        if (int(samples.size()) == ticks) {
            QApplication::quit();
            return;
        }
        TagRecord records[READER_MAX_TAGS];
        uint8_t count = 0;
        if (IdentifyMultipleTagEx(handle, TAG_GEN2_EPC, &count, records) == 0 && count <= READER_MAX_TAGS)
            for (int i = 0; i < count; ++i) model.See(records[i]);
        timer.start();
    });
    timer.start();
    QApplication::exec();
    Report(samples, field, 5);
    CloseReader(handle);
    return 0;
}

// ---- start-up

// Prints the monotonic time once the window's first paint is done, and ends the process there.
class FirstPaint : public QObject {
public:
    bool eventFilter(QObject *o, QEvent *e) override {
        if (e->type() == QEvent::Paint && !seen_) {
            seen_ = true;
            // Queued behind the rest of this repaint and its flush.
            QTimer::singleShot(0, [] {
                std::printf("%lld %lld\n", static_cast<long long>(WallNs()), static_cast<long long>(CpuNs()));
                std::fflush(stdout);
                _exit(0);
            });
        }
        return QObject::eventFilter(o, e);
    }

private:
    bool seen_ = false;
};

int StartConsole(char **argv) {
    Application->Initialize(argv[0]);
    Application->SetTitle(QStringLiteral("Lumetto"));
    FirstPaint watch;
    qApp->installEventFilter(&watch);
    TForm1 window;
    Form1 = &window;
    window.show();
    return Application->Run();
}

int StartBare(int argc, char **argv) {
    QApplication app(argc, argv);
    FirstPaint watch;
    app.installEventFilter(&watch);
    QWidget window;
    auto *layout = new QHBoxLayout(&window);
    auto *table = new QTableWidget(0, 4);
    table->setHorizontalHeaderLabels({QStringLiteral("Tag ID"), QStringLiteral("Type"), QStringLiteral("Antenna"),
                                      QStringLiteral("Count")});
    layout->addWidget(table);
    layout->addWidget(new QPlainTextEdit);
    window.resize(1000, 720);
    window.show();
    return app.exec();
}

// ---- the parent: children, one at a time

std::string SelfPath() {
    char buf[4096];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    return std::string(buf, size_t(n));
}

// Runs this program with the given arguments and returns what it printed.
std::string Child(const std::vector<std::string> &args, int64_t *started = nullptr) {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return {};
    const std::string self = SelfPath();
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(self.c_str()));
    for (const auto &a : args) argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    // Qt's warnings go aside and are shown only when the child fails.
    FILE *errors = std::tmpfile();
    if (started) *started = WallNs();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        if (errors) dup2(fileno(errors), 2);
        execv(self.c_str(), argv.data());
        _exit(127);
    }
    close(out[1]);
    std::string text;
    char buf[4096];
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) text.append(buf, size_t(n));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "child %s failed:\n", args[1].c_str());
        if (errors) {
            std::rewind(errors);
            for (size_t n; (n = std::fread(buf, 1, sizeof buf, errors)) > 0;) std::fwrite(buf, 1, n, stderr);
        }
    }
    if (errors) std::fclose(errors);
    return text;
}

struct Figures {
    double first = 0, known = 0;
    size_t firstTicks = 0, knownTicks = 0;
    int width = 0, height = 0;
};

Figures Parse(const std::string &text) {
    Figures f;
    std::istringstream in(text);
    std::string word;
    while (in >> word) {
        if (word == "size") in >> f.width >> f.height;
        if (word == "first") in >> f.first >> f.firstTicks;
        if (word == "known") in >> f.known >> f.knownTicks;
    }
    return f;
}

Figures RunSide(const char *side, int field, int known, int width, int height) {
    // A fresh simulator for each side, so that both meet the field in the same order.
    test::SimProcess sim({"--tags", std::to_string(field), "--seed", "1"});
    return Parse(Child({"--child", side, sim.Address(), std::to_string(field), std::to_string(known),
                        std::to_string(width), std::to_string(height)}));
}

std::vector<int> IntList(const char *text) {
    std::vector<int> v;
    std::stringstream in(text);
    for (std::string item; std::getline(in, item, ',');) v.push_back(std::stoi(item));
    return v;
}

int Parent(int argc, char **argv) {
    std::vector<int> fields{100, 10000, 100000};
    int known = 200, starts = 15;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--rows")) fields = IntList(argv[i + 1]);
        if (!std::strcmp(argv[i], "--known")) known = std::stoi(argv[i + 1]);
        if (!std::strcmp(argv[i], "--starts")) starts = std::stoi(argv[i + 1]);
    }

    std::printf("CPU per identification of 100 records, median ms (ticks measured)\n");
    std::printf("%8s  %-18s %-18s %-18s %-18s %7s %7s\n", "rows", "console first", "bare first", "console known",
                "bare known", "first x", "known x");
    std::map<int, Figures> console;
    for (int field : fields) {
        if (field <= 0) continue;   // --rows 0: start-up alone
        const Figures c = RunSide("console", field, known, 0, 0);
        const Figures b = RunSide("bare", field, known, c.width, c.height);
        console[field] = c;
        std::printf("%8d  %8.3f (%5zu)    %8.3f (%5zu)    %8.3f (%5zu)    %8.3f (%5zu)    %7.2f %7.2f\n", field,
                    c.first, c.firstTicks, b.first, b.firstTicks, c.known, c.knownTicks, b.known, b.knownTicks,
                    b.first > 0 ? c.first / b.first : 0, b.known > 0 ? c.known / b.known : 0);
        std::fflush(stdout);
    }
    const auto small = console.find(100), large = console.find(100000);
    if (small != console.end()) {
        // First sightings at 100 rows: the list emptied before every tick.
        const Figures fresh = RunSide("console-fresh", 100, known, 0, 0);
        std::printf("console first sightings at 0 to 100 rows (list cleared before each tick): %.3f ms (%zu)\n",
                    fresh.first, fresh.firstTicks);
        if (large != console.end() && small->second.known > 0 && fresh.first > 0)
            std::printf("console at 100,000 rows against 100 rows: first sightings %.2f, known tags %.2f\n",
                        large->second.first / fresh.first, large->second.known / small->second.known);
    }

    if (starts > 0) {
        // Wall time from exec, and the child's CPU time (which counts from its fork, the
        // loading of the libraries included): on a busy machine the CPU time is the steadier.
        std::vector<double> wall[2], cpu[2];
        for (int i = 0; i < starts; ++i) {
            for (int side = 0; side < 2; ++side) {
                int64_t t0 = 0;
                const std::string out = Child({"--child", side == 0 ? "start-console" : "start-bare"}, &t0);
                long long end = 0, used = 0;
                if (std::sscanf(out.c_str(), "%lld %lld", &end, &used) != 2) continue;
                wall[side].push_back(double(end - t0) / 1e6);
                cpu[side].push_back(double(used) / 1e6);
            }
        }
        std::printf("start-up to the first painted window, median of %d: wall console %.1f ms, bare %.1f ms, ratio %.2f;"
                    " CPU console %.1f ms, bare %.1f ms, ratio %.2f\n",
                    starts, Median(wall[0]), Median(wall[1]), Median(wall[0]) / Median(wall[1]), Median(cpu[0]),
                    Median(cpu[1]), Median(cpu[0]) / Median(cpu[1]));
    }
    return 0;
}

}  // namespace

int main(int argc, char **argv) {
    // Only the simulator on loopback is ever reached.
    setenv("READER_LOOPBACK_ONLY", "1", 1);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc >= 3 && !std::strcmp(argv[1], "--child")) {
        const std::string side = argv[2];
        if (side == "start-console") return StartConsole(argv);
        if (side == "start-bare") return StartBare(1, argv);
        if (argc < 8) return 2;
        const std::string address = argv[3];
        const int field = std::atoi(argv[4]), known = std::atoi(argv[5]);
        if (side == "console") return RunConsole(address, field, known, false);
        if (side == "console-fresh") return RunConsole(address, field, known, true);
        if (side == "bare") return RunBare(1, argv, address, field, known, QSize(std::atoi(argv[6]), std::atoi(argv[7])));
        return 2;
    }
    return Parent(argc, argv);
}
