// The tag list's own cost per identification tick: 100 records at a growing row count, the list
// view alone (look-ups, count updates, inserts and what the model tells its view). Leaves out
// the paint (the view is never shown), the console's key text, log line and panel, the library
// and the timer: see console_bench for all of that together.
#include "Vcl.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

QString Caption(std::mt19937_64 &rng) {
    return QStringLiteral("E200%1").arg(rng(), 16, 16, QLatin1Char('0')).toUpper();
}

void Fill(TListView &list, int rows, std::mt19937_64 &rng) {
    list.Clear();
    list.BeginUpdate();
    for (int i = 0; i < rows; ++i) list.Add(Caption(rng), {QStringLiteral("1")});
    list.EndUpdate();
}

// One tick of new tags: 100 captions not in the list yet, added in one batch. The list grows
// by 100 rows a tick, so the runs are short to stay near the given row count.
void BM_InsertTick(benchmark::State &state) {
    const int rows = static_cast<int>(state.range(0));
    TListView list;
    list.AddColumn(QStringLiteral("ID"), 200);
    list.AddColumn(QStringLiteral("Count"), 60);
    list.SetSortType(stText);
    std::mt19937_64 rng(7);
    Fill(list, rows, rng);
    std::vector<QStringList> batches(state.max_iterations);
    for (QStringList &b : batches)
        for (int i = 0; i < 100; ++i) b << Caption(rng);
    size_t tick = 0;
    for (auto _ : state) {
        list.BeginUpdate();
        for (const QString &c : batches[tick++])
            if (!list.FindCaption(c)) list.Add(c, {QStringLiteral("1")});
        list.EndUpdate();
    }
    state.counters["rows"] = list.Count();
}

// One tick of tags already listed: 100 look-ups and count updates. Each tick takes another 100
// rows from all over the list, as a reader going round a large field does, so that the rows
// are not warm in the cache from the tick before.
void BM_UpdateTick(benchmark::State &state) {
    const int rows = static_cast<int>(state.range(0));
    TListView list;
    list.AddColumn(QStringLiteral("ID"), 200);
    list.AddColumn(QStringLiteral("Count"), 60);
    list.SetSortType(stText);
    std::mt19937_64 rng(9);
    Fill(list, rows, rng);
    constexpr int kTicks = 256;
    std::vector<QStringList> ticks(kTicks);
    for (QStringList &known : ticks)
        for (int i = 0; i < 100; ++i) known << list.Item(static_cast<int>(rng() % rows))->Caption();
    int n = 0;
    for (auto _ : state) {
        const QStringList &known = ticks[static_cast<size_t>(n++ % kTicks)];
        list.BeginUpdate();
        for (const QString &c : known) list.FindCaption(c)->SetSubItem(0, QString::number(n));
        list.EndUpdate();
    }
}

}  // namespace

BENCHMARK(BM_InsertTick)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond)->Iterations(10);
BENCHMARK(BM_UpdateTick)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Application->Initialize("listview_bench");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
