#include "cli/report_writer.h"

#include <nlohmann/json.hpp>

#include "platform/codepage.h"
#include "results/result_line.h"
#include "support/control_characters.h"

namespace {
constexpr std::size_t kFlushSize = 1 << 16;

std::string Number(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.10g", v);
  return buf;
}

// A CP932 text as a JSON string in UTF-8; what is not valid CP932 becomes
// U+FFFD, as the JSON library writes it.
std::string JsonString(const std::string& cp932) {
  return nlohmann::json(platform::Cp932ToUtf8(cp932)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// A real as the JSON library writes it (the shortest form that reads back the
// same; null for what is not finite).
std::string JsonNumber(double v) { return nlohmann::json(v).dump(); }
}  // namespace

TReportWriter::TReportWriter(std::FILE* out, const TCliOptions& options, bool forTerminal)
    : out_(out), options_(options), forTerminal_(forTerminal) {}

std::string TReportWriter::Field(const std::string& cp932) const {
  std::string field = options_.Encoding == TOutputEncoding::Utf8 ? platform::Cp932ToUtf8(cp932) : cp932;
  // Returned as it is, not copied, when nothing is escaped.
  if (forTerminal_) return EscapeControlCharacters(field);
  return field;
}

const std::string& TReportWriter::RepeatedField(std::string_view cp932) {
  // Block names repeat across the drawings of a library, and every folder
  // holds many drawings: each text is converted once (the conversion costs
  // far more than the look-up).
  constexpr std::size_t kMostKept = 1 << 14;
  const auto found = converted_.find(cp932);
  if (found != converted_.end()) return found->second;
  if (converted_.size() >= kMostKept) converted_.clear();
  return converted_.emplace(std::string(cp932), Field(std::string(cp932))).first->second;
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
    WriteJson(report, rows);
  } else if (options_.Tree) {
    WriteTree(report);
  } else {
    const TResultLayout layout = options_.Format == TOutputFormat::Csv ? TResultLayout::Csv : TResultLayout::Text;
    const std::string fileName = Field(report.FileName);
    // The path's folder is converted once for all its drawings; cut after
    // the last '/', a byte that is never the second byte of a CP932
    // character, both halves convert as the whole does. The rest of the path
    // is the file name, converted just above.
    const std::size_t slash = report.Path.rfind('/');
    if (slash == std::string::npos) {
      pathField_ = Field(report.Path);
    } else {
      const std::string_view name = std::string_view(report.Path).substr(slash + 1);
      pathField_ = RepeatedField(std::string_view(report.Path).substr(0, slash + 1));
      pathField_ += name == report.FileName ? fileName : Field(std::string(name));
    }
    for (long long i = 0; i < rows; ++i)
      AppendResultLine(buffer_, layout, fileName, pathField_,
                       RepeatedField(report.Blocks[static_cast<std::size_t>(i)]));
  }
  Flush(false);
  return rows;
}

// The object is written piece by piece, each value through the JSON library,
// so that a tree of a million nodes never stands in memory as a document.
void TReportWriter::WriteJson(const TDrawingReport& report, long long rows) {
  buffer_ += firstObject_ ? "\n" : ",\n";
  firstObject_ = false;
  buffer_ += "{\"file\":" + JsonString(report.FileName) + ",\"path\":" + JsonString(report.Path) +
             ",\"loaded\":" + (report.Outcome.Loaded ? "true" : "false");
  if (!report.Outcome.Loaded) buffer_ += ",\"stopped_at\":" + std::to_string(report.Outcome.FailOffset);
  buffer_ += ",\"blocks\":[";
  for (long long i = 0; i < rows; ++i) {
    if (i > 0) buffer_ += ',';
    buffer_ += JsonString(report.Blocks[static_cast<std::size_t>(i)]);
  }
  buffer_ += ']';
  if (options_.Tree) {
    // Each definition's name is converted once; the nodes repeat it.
    std::vector<std::string> names;
    names.reserve(report.Definitions.size());
    buffer_ += ",\"definitions\":[";
    for (std::size_t i = 0; i < report.Definitions.size(); ++i) {
      const TDefinitionSummary& d = report.Definitions[i];
      names.push_back(JsonString(d.Name));
      if (i > 0) buffer_ += ',';
      buffer_ += "{\"name\":" + names.back() + ",\"block_number\":" + std::to_string(d.BlockNumber) +
                 ",\"used\":" + (d.Used ? "true" : "false") + ",\"use_number\":" + std::to_string(d.UseNumber) +
                 "}";
      Flush(false);
    }
    buffer_ += "],\"used_definitions\":" + std::to_string(report.UsedDefCount) + ",\"tree\":[";
    const std::string noName = JsonString({});
    for (std::size_t k = 0; k < report.Tree.size(); ++k) {
      const TReportNode& n = report.Tree[k];
      const bool named = n.DefIndex >= 0 && static_cast<std::size_t>(n.DefIndex) < names.size();
      if (k > 0) buffer_ += ',';
      buffer_ += "{\"level\":" + std::to_string(n.Level) + ",\"parent\":" + std::to_string(n.ParentIndex) +
                 ",\"block_number\":" + std::to_string(n.BlockNumber) + ",\"definition\":" +
                 std::to_string(n.DefIndex) + ",\"name\":" + (named ? names[static_cast<std::size_t>(n.DefIndex)] : noName) +
                 ",\"x\":" + JsonNumber(n.X) + ",\"y\":" + JsonNumber(n.Y) + ",\"m\":[" + JsonNumber(n.M11) + "," +
                 JsonNumber(n.M12) + "," + JsonNumber(n.M21) + "," + JsonNumber(n.M22) + "]}";
      Flush(false);
    }
    buffer_ += "],\"tree_cut\":";
    buffer_ += report.Outcome.TreeCut ? "true" : "false";
    if (report.Outcome.TreeOutOfMemory) buffer_ += ",\"tree_out_of_memory\":true";
  }
  buffer_ += '}';
}

void TReportWriter::WriteTree(const TDrawingReport& report) {
  const char* eol = options_.Encoding == TOutputEncoding::Sjis ? "\r\n" : "\n";
  const std::vector<TReportNode>& tree = report.Tree;
  if (report.Outcome.TreeOutOfMemory) {
    buffer_ += Field(report.Path) + ": the block tree could not be built (not enough memory)" + eol;
    return;
  }
  buffer_ += Field(report.Path) + ": " + std::to_string(report.UsedDefCount) + " of " +
             std::to_string(report.Definitions.size()) + " definitions used, " + std::to_string(tree.size()) +
             " tree nodes" + (report.Outcome.TreeCut ? " (the tree was cut at its bound)" : "") + eol;
  for (std::size_t i = 0; i < report.Definitions.size(); ++i) {
    const TDefinitionSummary& d = report.Definitions[i];
    buffer_ += "  definition " + std::to_string(i) + " (block " + std::to_string(d.BlockNumber) +
               "): " + Field(d.Name) + (d.Used ? " [used #" + std::to_string(d.UseNumber) + "]" : " [unused]") + eol;
  }
  // Nodes are stored breadth first; print them depth first, each under its
  // parent. The children of node k are child[first[k] .. first[k + 1]), in
  // tree order: two flat arrays, not a list per node.
  std::vector<std::size_t> first(tree.size() + 1, 0);
  for (const TReportNode& n : tree)
    if (n.ParentIndex >= 0) ++first[static_cast<std::size_t>(n.ParentIndex) + 1];
  for (std::size_t k = 0; k < tree.size(); ++k) first[k + 1] += first[k];
  std::vector<std::size_t> child(first.back());
  {
    std::vector<std::size_t> next(first.begin(), first.end() - 1);
    for (std::size_t k = 0; k < tree.size(); ++k)
      if (tree[k].ParentIndex >= 0) child[next[static_cast<std::size_t>(tree[k].ParentIndex)]++] = k;
  }
  std::vector<std::size_t> stack;
  for (std::size_t k = tree.size(); k-- > 0;)
    if (tree[k].ParentIndex < 0) stack.push_back(k);
  while (!stack.empty()) {
    const std::size_t k = stack.back();
    stack.pop_back();
    const TReportNode& n = tree[k];
    buffer_ += std::string(static_cast<std::size_t>(2 * n.Level + 2), ' ') + "block " + std::to_string(n.BlockNumber) +
               " -> " + (n.DefIndex < 0 ? std::string("(no definition)") : Field(report.NodeName(n))) + " at (" +
               Number(n.X) + ", " + Number(n.Y) + ")" + eol;
    // Pushed last to first, so that they pop first to last.
    for (std::size_t c = first[k + 1]; c-- > first[k];) stack.push_back(child[c]);
    Flush(false);
  }
}

void TReportWriter::End() {
  if (options_.Format == TOutputFormat::Json) buffer_ += firstObject_ ? "]\n" : "\n]\n";
  Flush(true);
  if (out_ != nullptr && good_ && std::fflush(out_) != 0) good_ = false;
}
