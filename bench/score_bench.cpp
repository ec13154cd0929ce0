// Filing a result in a full score table (1000 records, none matching): the worst case of the search.
#include "util/score.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <vector>

// Builds a score file in a temporary folder, times InsertScoreAt on its path, then deletes the
// folder. The file is written once, before the loop, so whatever one call stores there is what the
// next call finds.
static void BM_InsertScoreFullTable(benchmark::State& state) {
  auto folder = std::filesystem::temp_directory_path() / "hotarubi-score-bench";
  std::filesystem::create_directories(folder);
  auto path = folder / "Score.dat";
  std::vector<uint8_t> bytes(kScoreFileBytes, 0);
  for (int i = 0; i < kScoreTableRecords; ++i) ScoreRecord{1000 + i, 12, 6}.Write(bytes.data() + i * kScoreRecordBytes);
  // The stream is a temporary, so it is flushed and closed when this statement ends, before the
  // timed loop uses the file.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  CString name(path.string().c_str());
  name.Replace('/', '\\');
  for (auto _ : state) {
    ScoreInsertion result = InsertScoreAt(name, TRUE, 14, 4, 20, 5000);
    benchmark::DoNotOptimize(result);
  }
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_InsertScoreFullTable);
