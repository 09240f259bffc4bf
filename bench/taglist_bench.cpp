// The cost of one multiple-tag identification tick of the console with the tag list already
// holding 100 to 100,000 rows: the real window's tick (log line, list update, panel 2, the
// repaint that follows) against the recording fake, which answers 100 records per call.
//
//   known:  the 100 records are tags already in the list (their counts go up)
//   first:  the 100 records are first sightings (100 new rows, each in its sorted place)
//
// items_per_second is records per second. The list is shown, as an operator would watch it;
// the known-tag picks come from all over the list. Leaves out the real library and the wire
// (the fake answers in process), the timer and the event loop between ticks; the unpainted
// variants also leave out the repaint. console_bench measures the whole program.
#include <QApplication>

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "FakeReader.h"
#include "Main.h"

namespace {

constexpr int kPerTick = 100;

TForm1 &Window() {
    static std::unique_ptr<TForm1> form = [] {
        auto f = std::make_unique<TForm1>();
        Form1 = f.get();
        f->show();
        f->PageControl4->SetActivePageIndex(1);   // the "Tag" page
        f->RadioButton4->SetChecked(true);        // Gen2 EPC, multiple tags
        QApplication::processEvents();
        return f;
    }();
    return *form;
}

std::vector<TagRecord> RandomEpcs(size_t n, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<TagRecord> records(n);
    for (TagRecord &r : records) {
        r.type = TAG_GEN2_EPC;
        r.antenna = static_cast<uint8_t>(1 + random() % 4);
        r.idLength = 12;
        for (int i = 0; i < 12; ++i) r.id[i] = static_cast<uint8_t>(random());
    }
    return records;
}

// Fills the list with one row per record, as earlier ticks would have left it.
void Fill(TForm1 &form, const std::vector<TagRecord> &records) {
    TListView *list = form.ListView1;
    list->Clear();
    list->BeginUpdate();
    for (const TagRecord &r : records)
        list->Add(TForm1::BytesToHex(r.id, 12, true),
                  {QString::number(r.type), QString::number(r.antenna), QStringLiteral("1")});
    list->EndUpdate();
    QApplication::processEvents();
}

void Tick(TForm1 &form, const TagRecord *records) {
    fake::Push("IdentifyMultipleTagEx",
               fake::Answer{0, fake::Records(std::vector<TagRecord>(records, records + kPerTick)), -1});
    form.Edit8->SetText(QStringLiteral("1"));
}

// Painted: the repaint that the tick's changes cause is run and counted with it (offscreen
// raster here, so a rough figure); otherwise the tick alone.
template <bool Painted>
void KnownTick(benchmark::State &state) {
    TForm1 &form = Window();
    const size_t rows = static_cast<size_t>(state.range(0));
    const std::vector<TagRecord> inList = RandomEpcs(rows, 1);
    Fill(form, inList);
    // Ticks draw their records from across the whole list.
    std::mt19937 random(2);
    std::vector<TagRecord> picks(kPerTick * 64);
    for (TagRecord &r : picks) r = inList[random() % rows];
    size_t next = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Tick(form, &picks[next]);
        next = (next + kPerTick) % picks.size();
        fake::ClearCalls();
        state.ResumeTiming();
        form.Timer3Timer(form.Timer3);
        if (Painted) QApplication::processEvents();
    }
    if (form.ListView1->Count() != static_cast<int>(rows)) state.SkipWithError("a known tag made a new row");
    state.SetItemsProcessed(state.iterations() * kPerTick);
    state.counters["rows"] = static_cast<double>(rows);
}

template <bool Painted>
void FirstSightingTick(benchmark::State &state) {
    TForm1 &form = Window();
    TListView *list = form.ListView1;
    const size_t rows = static_cast<size_t>(state.range(0));
    Fill(form, RandomEpcs(rows, 1));
    const std::vector<TagRecord> fresh = RandomEpcs(kPerTick * 64, 3);
    size_t next = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Tick(form, &fresh[next]);
        fake::ClearCalls();
        state.ResumeTiming();
        form.Timer3Timer(form.Timer3);
        if (Painted) QApplication::processEvents();
        state.PauseTiming();
        // Take the new rows out again, so that every tick meets the same list. (Refilling it
        // instead would make every tick pay for growing the index from scratch.)
        list->BeginUpdate();
        for (size_t i = next; i < next + kPerTick; ++i)
            list->Delete(list->FindCaption(TForm1::BytesToHex(fresh[i].id, 12, true)));
        list->EndUpdate();
        if (Painted) QApplication::processEvents();
        next = (next + kPerTick) % fresh.size();
        state.ResumeTiming();
    }
    if (list->Count() != static_cast<int>(rows)) state.SkipWithError("the list did not come back to its size");
    state.SetItemsProcessed(state.iterations() * kPerTick);
    state.counters["rows"] = static_cast<double>(rows);
}

#define TICK_SIZES ->Arg(100)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond)
BENCHMARK_TEMPLATE(KnownTick, false) TICK_SIZES;
BENCHMARK_TEMPLATE(FirstSightingTick, false) TICK_SIZES;
BENCHMARK_TEMPLATE(KnownTick, true) TICK_SIZES;
BENCHMARK_TEMPLATE(FirstSightingTick, true) TICK_SIZES;

}  // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    Application->Initialize("taglist-bench");
    Application->SetErrorHook([](const QString &message) { qFatal("error box: %s", qPrintable(message)); });
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
