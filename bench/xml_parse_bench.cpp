// Loading a full configuration: a root with 499 partitions of 45 values and
// 999 work types of 22 values, walked child by child, each value read with
// XmlReadStr from its element's inner text. One iteration is one document.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "foundation/xml/xml_parser.h"
#include "foundation/xml/xml_reader.h"
#include "foundation/xml/xml_writer.h"

namespace {

std::string FieldTag(const char* prefix, int field) { return prefix + std::to_string(field); }

std::string Section(const char* name, const char* prefix, int fields, int number) {
  std::string text = std::string("<") + name + ">\r\n";
  for (int f = 0; f < fields; ++f) {
    text += f % 5 == 0 ? dk6::XmlIntTag(FieldTag(prefix, f), number * 100 + f)
                       : dk6::XmlStrTag(FieldTag(prefix, f), "value " + std::to_string(number) + " & more");
  }
  return text + "</" + name + ">\r\n";
}

std::string ConfigurationDocument() {
  std::string text = "<DICTALON>\r\n";
  for (int p = 1; p <= 499; ++p) text += Section("PARTITION", "PART_FIELD_", 45, p);
  for (int w = 1; w <= 999; ++w) text += Section("WORKTYPE", "WT_FIELD_", 22, w);
  return text + "</DICTALON>\r\n";
}

void BM_WalkConfiguration(benchmark::State& state) {
  const std::string document = ConfigurationDocument();
  std::vector<std::string> part_tags;
  std::vector<std::string> wt_tags;
  for (int f = 0; f < 45; ++f) part_tags.push_back(FieldTag("PART_FIELD_", f));
  for (int f = 0; f < 22; ++f) wt_tags.push_back(FieldTag("WT_FIELD_", f));

  for (auto _ : state) {
    dk6::XmlElement root = dk6::XmlParseElement(document);
    if (!root.ok()) {
      state.SkipWithError(root.status.c_str());
      break;
    }
    size_t values = 0;
    for (std::string_view rest = root.inner;;) {
      dk6::XmlElement child = dk6::XmlParseElement(rest);
      if (!child.ok()) break;
      for (const std::string& tag : child.name == "PARTITION" ? part_tags : wt_tags) {
        values += dk6::XmlReadStr(tag, child.inner, "").size();
      }
      rest = child.rest;
    }
    benchmark::DoNotOptimize(values);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(document.size()));
  state.counters["document_bytes"] = static_cast<double>(document.size());
}
BENCHMARK(BM_WalkConfiguration)->Unit(benchmark::kMillisecond);

}  // namespace
