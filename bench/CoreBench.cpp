// Reading text files and indexing their lines at the sizes the editor opens.
#include "core/LineIndex.h"
#include "core/TextFormat.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

using namespace morwick;

namespace {

// Decimal megabytes, so it is also the exact count that a complete write of the test file must
// return.
constexpr qsizetype FiftyMegabytes = 50 * 1000 * 1000;

// Lines of prose with an accented letter and a euro sign now and then, in
// UTF-8 or windows-1252 bytes.
QByteArray proseBytes(qsizetype size, bool windows1252)
{
    // In windows-1252 the accented letter is one byte with a space after it, which is not valid
    // UTF-8, so these bytes cannot pass for UTF-8 text.
    const QByteArray e = windows1252 ? QByteArray("\xe9") : QByteArray("\xc3\xa9");
    const QByteArray euro = windows1252 ? QByteArray("\x80") : QByteArray("\xe2\x82\xac");
    const QByteArray line = "The caf" + e + " charges 3 " + euro + " for a coffee, which is fair enough.\n";
    QByteArray bytes;
    // The loop overshoots by less than one line, so this room spares any reallocation.
    bytes.reserve(size + line.size());
    while (bytes.size() < size)
        bytes.append(line);
    // The cut can fall inside a line. A UTF-8 line is 60 bytes, so 50,000,000 bytes end 20 bytes
    // into one, just before the euro sign and with no character split; another size or sentence
    // could leave a broken sequence at the end.
    bytes.truncate(size);
    return bytes;
}

void BM_DecodeUtf8_50MB(benchmark::State& state)
{
    const QByteArray bytes = proseBytes(FiftyMegabytes, false);
    for (auto _ : state) {
        auto decoded = TextFormat::decode(bytes);
        if (!decoded || decoded->format.encoding != TextEncoding::utf8)
            state.SkipWithError("not decoded as UTF-8");
        benchmark::DoNotOptimize(decoded);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_DecodeUtf8_50MB)->Unit(benchmark::kMillisecond);

void BM_DecodeWindows1252_50MB(benchmark::State& state)
{
    const QByteArray bytes = proseBytes(FiftyMegabytes, true);
    for (auto _ : state) {
        auto decoded = TextFormat::decode(bytes);
        if (!decoded || decoded->format.encoding != TextEncoding::windows1252)
            state.SkipWithError("not decoded as windows-1252");
        benchmark::DoNotOptimize(decoded);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_DecodeWindows1252_50MB)->Unit(benchmark::kMillisecond);

void BM_DecodeCrlfUtf8_50MB(benchmark::State& state)
{
    QByteArray bytes = proseBytes(FiftyMegabytes, false);
    // Adds one byte for each of the 833,333 line ends, and the throughput below counts the grown
    // size.
    bytes.replace("\n", "\r\n");
    for (auto _ : state) {
        auto decoded = TextFormat::decode(bytes);
        benchmark::DoNotOptimize(decoded);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_DecodeCrlfUtf8_50MB)->Unit(benchmark::kMillisecond);

// The whole open path: size check, reading the file and decoding it.
void readFile(benchmark::State& state, bool windows1252)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("prose.txt"));
    QFile file(path);
    // A short write fails here too, so a truncated file is never timed.
    if (!file.open(QIODevice::WriteOnly) || file.write(proseBytes(FiftyMegabytes, windows1252)) != FiftyMegabytes) {
        state.SkipWithError("could not write the file");
        return;
    }
    // Writes out what QFile still buffers before the path is read back.
    file.close();
    for (auto _ : state) {
        auto decoded = TextFormat::read(path);
        benchmark::DoNotOptimize(decoded);
    }
    state.SetBytesProcessed(state.iterations() * FiftyMegabytes);
}

void BM_ReadUtf8File_50MB(benchmark::State& state) { readFile(state, false); }
BENCHMARK(BM_ReadUtf8File_50MB)->Unit(benchmark::kMillisecond);

void BM_ReadWindows1252File_50MB(benchmark::State& state) { readFile(state, true); }
BENCHMARK(BM_ReadWindows1252File_50MB)->Unit(benchmark::kMillisecond);

void BM_LineStarts_1_25M_Lines(benchmark::State& state)
{
    const QString line = QStringLiteral("    let total = values.reduce(0, +) // sum\n");
    QString text;
    text.reserve(line.size() * 1'250'000);
    for (int i = 0; i < 1'250'000; ++i)
        text.append(line);
    for (auto _ : state) {
        const LineIndex::Starts starts = LineIndex::starts(text);
        // The text ends in a newline, and the expected count allows no extra start for an empty
        // line after it.
        if (starts.size() != 1'250'000)
            state.SkipWithError("wrong line count");
        benchmark::DoNotOptimize(starts.data());
    }
    state.SetItemsProcessed(state.iterations() * 1'250'000);
}
BENCHMARK(BM_LineStarts_1_25M_Lines)->Unit(benchmark::kMillisecond);

void BM_LineNumberLookup_1_25M_Lines(benchmark::State& state)
{
    // Only the table is needed: starts at 0, 40, 80 and so on stand for lines of 40 units.
    LineIndex::Starts starts;
    for (qsizetype i = 0; i < 1'250'000; ++i)
        starts.push_back(i * 40);
    qsizetype offset = 0;
    for (auto _ : state) {
        // The step shares no factor with 50,000,000, so every offset comes up once before any
        // repeats. Each lookup lands far from the last: the first is 7,919,993, in the line at
        // index 197,999.
        offset = (offset + 7'919'993) % (1'250'000 * 40);
        benchmark::DoNotOptimize(LineIndex::number(offset, starts));
    }
}
BENCHMARK(BM_LineNumberLookup_1_25M_Lines);

} // namespace
