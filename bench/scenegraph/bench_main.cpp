// The main of bench_scenegraph. Its benchmarks report different counters
// (the progressive-mesh pair, the head-file and stream benchmarks), which
// the library's CSV reporter refuses: it takes its columns from the first
// benchmark and stops the program at the first counter it did not see there.
// With --benchmark_format=csv (or --benchmark_out_format=csv) this reporter
// takes its place: it keeps the runs and writes them at the end, with one
// column for every counter any run reported, empty where a run has none.
// JSON and the console go through the library's own reporters.
#include <benchmark/benchmark.h>

#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {

class UnionCsvReporter : public benchmark::BenchmarkReporter {
 public:
  bool ReportContext(const Context& context) override {
    PrintBasicContext(&GetErrorStream(), context);
    return true;
  }

  void ReportRuns(const std::vector<Run>& reports) override {
    for (const Run& run : reports) {
      runs_.push_back(run);
      for (const auto& counter : run.counters) {
        if (counter.first == "bytes_per_second" || counter.first == "items_per_second") continue;
        bool known = false;
        for (const std::string& name : counterNames_) known = known || name == counter.first;
        if (!known) counterNames_.push_back(counter.first);
      }
    }
  }

  void Finalize() override {
    std::ostream& out = GetOutputStream();
    out << "name,iterations,real_time,cpu_time,time_unit,bytes_per_second,items_per_second,"
           "label,error_occurred,error_message";
    for (const std::string& name : counterNames_) out << ",\"" << name << "\"";
    out << "\n";
    for (const Run& run : runs_) {
      out << Quoted(run.benchmark_name()) << ",";
      if (run.error_occurred) {
        out << std::string(4, ',') << ",,,true," << Quoted(run.error_message);
        out << std::string(counterNames_.size(), ',') << "\n";
        continue;
      }
      if (run.run_type != Run::RT_Aggregate || run.aggregate_unit == benchmark::StatisticUnit::kTime) {
        out << run.iterations;
      }
      out << "," << run.GetAdjustedRealTime() << "," << run.GetAdjustedCPUTime() << ","
          << benchmark::GetTimeUnitString(run.time_unit) << ",";
      const auto bytes = run.counters.find("bytes_per_second");
      if (bytes != run.counters.end()) out << bytes->second.value;
      out << ",";
      const auto items = run.counters.find("items_per_second");
      if (items != run.counters.end()) out << items->second.value;
      out << "," << (run.report_label.empty() ? "" : Quoted(run.report_label)) << ",,";
      for (const std::string& name : counterNames_) {
        out << ",";
        const auto counter = run.counters.find(name);
        if (counter != run.counters.end()) out << counter->second.value;
      }
      out << "\n";
    }
  }

 private:
  static std::string Quoted(const std::string& text) {
    std::string quoted = "\"";
    for (char c : text) {
      if (c == '"') quoted += '"';
      quoted += c;
    }
    return quoted + "\"";
  }

  std::vector<Run> runs_;
  std::vector<std::string> counterNames_;
};

bool HasArgument(int argc, char** argv, const char* argument) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], argument) == 0) return true;
  }
  return false;
}

bool HasOutputFile(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--benchmark_out=", 16) == 0 && argv[i][16] != '\0') return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  // Read before Initialize, which takes the library's arguments out of argv.
  const bool csvDisplay = HasArgument(argc, argv, "--benchmark_format=csv");
  const bool csvFile = HasArgument(argc, argv, "--benchmark_out_format=csv") && HasOutputFile(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  std::unique_ptr<UnionCsvReporter> display;
  std::unique_ptr<UnionCsvReporter> file;
  if (csvDisplay) display = std::make_unique<UnionCsvReporter>();
  if (csvFile) file = std::make_unique<UnionCsvReporter>();
  benchmark::RunSpecifiedBenchmarks(display.get(), file.get());
  benchmark::Shutdown();
  return 0;
}
