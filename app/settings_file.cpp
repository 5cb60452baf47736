#include "app/settings_file.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/atomic_file.h"
#include "platform/input_file.h"
#include "support/Func_.h"
#include "support/file_f.h"

namespace {

// Splits a file into lines in one pass through a fixed buffer; a line of any
// length is gathered with amortised appends.
class TLineReader {
 public:
  explicit TLineReader(platform::InputFile& file) : file_(file), buffer_(64 * 1024) {}

  // The next line, without its LF and a CR just before it. False at the end
  // of the file and after a failed read; the unfinished line of a failed read
  // is not delivered.
  bool Next(std::string& line) {
    line.clear();
    for (;;) {
      if (pos_ == end_ && !Fill()) return !failed_ && !line.empty();
      const char* start = buffer_.data() + pos_;
      const auto* lf = static_cast<const char*>(std::memchr(start, '\n', end_ - pos_));
      if (lf == nullptr) {
        line.append(start, end_ - pos_);
        pos_ = end_;
        continue;
      }
      line.append(start, static_cast<std::size_t>(lf - start));
      pos_ += static_cast<std::size_t>(lf - start) + 1;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return true;
    }
  }

  bool Failed() const { return failed_; }

 private:
  bool Fill() {
    if (atEnd_) return false;
    std::size_t n = file_.Read(buffer_.data(), buffer_.size());
    read_ += n;
    if (n < buffer_.size()) {
      atEnd_ = true;
      failed_ = read_ < file_.Size();  // fewer bytes than the file holds: a device error
    }
    pos_ = 0;
    end_ = n;
    return n > 0;
  }

  platform::InputFile& file_;
  std::vector<char> buffer_;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  std::uint64_t read_ = 0;
  bool atEnd_ = false;
  bool failed_ = false;
};

void AppendLine(std::string& out, std::string_view text) { out.append(text).append("\r\n"); }

// A text that would break the file's line structure is written empty.
void AppendTextLine(std::string& out, std::string_view text) {
  AppendLine(out, text.find('\n') == std::string_view::npos ? text : std::string_view());
}

void AppendNumberLine(std::string& out, std::int32_t value) { AppendLine(out, std::to_string(value)); }

}  // namespace

TSettingsRead ReadSettingsFile(const std::string& path, TSettings& settings, const std::string& programFolder) {
  settings.LastOpenFolder = programFolder;
  settings.LastSaveFileName = programFolder;
  settings.FileList.clear();
  if (!FileExistsAt(path)) return TSettingsRead::NoFile;

  platform::InputFile file;
  if (!file.Open(path)) return TSettingsRead::Unreadable;
  TLineReader reader(file);
  std::string line;
  // The next of lines 1 to 74; past the end of the file an empty line. False
  // once a read failed, so that nothing more is applied.
  auto next = [&]() {
    if (reader.Next(line)) return true;
    line.clear();
    return !reader.Failed();
  };

  for (TWindowBounds* bounds : {&settings.MainWindow, &settings.ResultsWindow}) {
    for (std::int32_t* value : {&bounds->Left, &bounds->Top, &bounds->Width, &bounds->Height}) {
      if (!next()) return TSettingsRead::Stopped;
      *value = TextToInt(line);
    }
  }
  for (std::int32_t& width : settings.ColumnWidths) {
    if (!next()) return TSettingsRead::Stopped;
    width = std::max(TextToInt(line), TSettings::kMinColumnWidth);
  }
  for (std::string* text : {&settings.LastOpenFolder, &settings.LastSaveFileName}) {
    if (!next()) return TSettingsRead::Stopped;
    *text = line;
  }
  for (bool& on : settings.Switches) {
    if (!next()) return TSettingsRead::Stopped;
    on = TextToBool(line);
  }
  for (std::string& folder : settings.FolderTexts) {
    if (!next()) return TSettingsRead::Stopped;
    folder = line;
  }
  if (!next()) return TSettingsRead::Stopped;
  const std::int32_t entries = TextToInt(line);

  // An empty line counts as one of the N entries but adds nothing.
  for (std::int32_t i = 0; i < entries; ++i) {
    if (!reader.Next(line)) break;
    if (!line.empty()) settings.FileList.push_back(line);
  }
  return reader.Failed() ? TSettingsRead::Stopped : TSettingsRead::Read;
}

bool WriteSettingsFile(const std::string& path, const TSettings& settings) {
  std::size_t size = 74 * 8 + settings.LastOpenFolder.size() + settings.LastSaveFileName.size();
  for (const std::string& folder : settings.FolderTexts) size += folder.size();
  for (const std::string& entry : settings.FileList) size += entry.size() + 2;
  std::string out;
  out.reserve(size);

  for (const TWindowBounds& bounds : {settings.MainWindow, settings.ResultsWindow}) {
    AppendNumberLine(out, bounds.Left);
    AppendNumberLine(out, bounds.Top);
    AppendNumberLine(out, bounds.Width);
    AppendNumberLine(out, bounds.Height);
  }
  for (std::int32_t width : settings.ColumnWidths) AppendNumberLine(out, width);
  AppendTextLine(out, settings.LastOpenFolder);
  AppendTextLine(out, settings.LastSaveFileName);
  for (bool on : settings.Switches) AppendLine(out, BoolToText(on));
  for (const std::string& folder : settings.FolderTexts) AppendTextLine(out, folder);

  // An entry holding a line feed would read back as two entries: it is left
  // out, and N counts the entries written.
  auto keep = [](const std::string& entry) { return entry.find('\n') == std::string::npos; };
  AppendNumberLine(out,
                   static_cast<std::int32_t>(std::count_if(settings.FileList.begin(), settings.FileList.end(), keep)));
  for (const std::string& entry : settings.FileList)
    if (keep(entry)) AppendLine(out, entry);

  return platform::WriteFileAtomically(path, out) == platform::AtomicWriteStatus::Written;
}
