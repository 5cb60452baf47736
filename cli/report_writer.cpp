#include "cli/report_writer.h"

#include <nlohmann/json.hpp>

#include "platform/codepage.h"
#include "results/result_line.h"

namespace {
constexpr std::size_t kFlushSize = 1 << 16;

std::string Number(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.10g", v);
  return buf;
}
}  // namespace

TReportWriter::TReportWriter(std::FILE* out, const TCliOptions& options) : out_(out), options_(options) {}

std::string TReportWriter::Field(const std::string& cp932) const {
  return options_.Encoding == TOutputEncoding::Utf8 ? platform::Cp932ToUtf8(cp932) : cp932;
}

void TReportWriter::Flush(bool force) {
  if (out_ == nullptr || buffer_.empty() || (!force && buffer_.size() < kFlushSize)) return;
  if (good_ && std::fwrite(buffer_.data(), 1, buffer_.size(), out_) != buffer_.size()) good_ = false;
  buffer_.clear();
}

void TReportWriter::Begin() {
  if (options_.Format == TOutputFormat::Json) buffer_ += "[";
}

long long TReportWriter::Write(const TDrawingReport& report, long long maxRows) {
  long long rows = static_cast<long long>(report.Blocks.size());
  if (maxRows >= 0 && rows > maxRows) rows = maxRows;
  if (options_.Format == TOutputFormat::Json) {
    using nlohmann::ordered_json;
    ordered_json o;
    o["file"] = platform::Cp932ToUtf8(report.FileName);
    o["path"] = platform::Cp932ToUtf8(report.Path);
    o["loaded"] = report.Outcome.Loaded;
    if (!report.Outcome.Loaded) o["stopped_at"] = report.Outcome.FailOffset;
    ordered_json blocks = ordered_json::array();
    for (long long i = 0; i < rows; ++i)
      blocks.push_back(platform::Cp932ToUtf8(report.Blocks[static_cast<std::size_t>(i)]));
    o["blocks"] = std::move(blocks);
    if (options_.Tree) {
      ordered_json defs = ordered_json::array();
      for (const TDefinitionSummary& d : report.Definitions)
        defs.push_back({{"name", platform::Cp932ToUtf8(d.Name)},
                        {"block_number", d.BlockNumber},
                        {"used", d.Used},
                        {"use_number", d.UseNumber}});
      o["definitions"] = std::move(defs);
      o["used_definitions"] = report.UsedDefCount;
      ordered_json nodes = ordered_json::array();
      for (const TEntJwwBlockTree& n : report.Tree)
        nodes.push_back({{"level", n.Level},
                         {"parent", n.ParentIndex},
                         {"block_number", n.BlockNumber},
                         {"definition", n.DefIndex},
                         {"name", platform::Cp932ToUtf8(n.Name)},
                         {"x", n.X},
                         {"y", n.Y},
                         {"m", {n.M11, n.M12, n.M21, n.M22}}});
      o["tree"] = std::move(nodes);
      o["tree_cut"] = report.Outcome.TreeCut;
    }
    buffer_ += firstObject_ ? "\n" : ",\n";
    firstObject_ = false;
    buffer_ += o.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  } else if (options_.Tree) {
    WriteTree(report);
  } else {
    const TResultLayout layout = options_.Format == TOutputFormat::Csv ? TResultLayout::Csv : TResultLayout::Text;
    const std::string fileName = Field(report.FileName);
    const std::string path = Field(report.Path);
    for (long long i = 0; i < rows; ++i)
      AppendResultLine(buffer_, layout, fileName, path, Field(report.Blocks[static_cast<std::size_t>(i)]));
  }
  Flush(false);
  return rows;
}

void TReportWriter::WriteTree(const TDrawingReport& report) {
  const char* eol = options_.Encoding == TOutputEncoding::Sjis ? "\r\n" : "\n";
  buffer_ += Field(report.Path) + ": " + std::to_string(report.UsedDefCount) + " of " +
             std::to_string(report.Definitions.size()) + " definitions used, " + std::to_string(report.Tree.size()) +
             " tree nodes" + (report.Outcome.TreeCut ? " (the tree was cut at its bound)" : "") + eol;
  for (std::size_t i = 0; i < report.Definitions.size(); ++i) {
    const TDefinitionSummary& d = report.Definitions[i];
    buffer_ += "  definition " + std::to_string(i) + " (block " + std::to_string(d.BlockNumber) +
               "): " + Field(d.Name) + (d.Used ? " [used #" + std::to_string(d.UseNumber) + "]" : " [unused]") + eol;
  }
  // Nodes are stored breadth first; print them depth first, each under its parent.
  const std::vector<TEntJwwBlockTree>& tree = report.Tree;
  std::vector<std::vector<std::size_t>> children(tree.size());
  std::vector<std::size_t> stack;
  for (std::size_t k = tree.size(); k-- > 0;) {
    if (tree[k].ParentIndex >= 0) {
      children[static_cast<std::size_t>(tree[k].ParentIndex)].push_back(k);
    } else {
      stack.push_back(k);
    }
  }
  while (!stack.empty()) {
    const std::size_t k = stack.back();
    stack.pop_back();
    const TEntJwwBlockTree& n = tree[k];
    buffer_ += std::string(static_cast<std::size_t>(2 * n.Level + 2), ' ') + "block " + std::to_string(n.BlockNumber) +
               " -> " + (n.DefIndex < 0 ? std::string("(no definition)") : Field(n.Name)) + " at (" + Number(n.X) +
               ", " + Number(n.Y) + ")" + eol;
    // Children were collected last to first, so pushing them in that order pops them first to last.
    for (std::size_t c : children[k]) stack.push_back(c);
    Flush(false);
  }
}

void TReportWriter::End() {
  if (options_.Format == TOutputFormat::Json) buffer_ += firstObject_ ? "]\n" : "\n]\n";
  Flush(true);
  if (out_ != nullptr && good_ && std::fflush(out_) != 0) good_ = false;
}
