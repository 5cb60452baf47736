/*
 * Turns argv into a TCliOptions through a CLI11 parser. Plain options are bound straight to fields
 * of the result, while the two enumerated ones are read into local strings, checked during the
 * parse and mapped to their enum values once it has succeeded. One table per enumerated option
 * supplies its help text, default, check and mapping, so a choice is added in one place. Help,
 * version and usage errors leave the parse as exceptions and become the caller's exit code.
 */
#include "cli/cli_options.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <limits>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// Order matters: the first entry is the default, so a table must not be empty. Names must be lower
// case, because the typed text is lower-cased before it is compared.
template <class T>
using TChoices = std::vector<std::pair<std::string_view, T>>;

std::string Lower(std::string text) {
  // std::tolower is undefined for a negative char, hence the step through unsigned char.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// "txt|csv|json": how the help and the usage errors name the choices.
template <class T>
std::string ChoiceNames(const TChoices<T>& choices) {
  std::string names;
  for (const auto& [name, value] : choices) names += (names.empty() ? "" : "|") + std::string(name);
  return names;
}

// Accepts one of the names, any letter case, and nothing else: the option
// is read into a string and mapped here, so neither the help nor an error
// shows the enumeration's numbers, and a number is no way to pick a choice.
template <class T>
CLI::Option* AddChoice(CLI::App& app, const std::string& flag, std::string& text, const TChoices<T>& choices,
                       const std::string& help) {
  const std::string names = ChoiceNames(choices);
  // The validator stays in the app after this call returns, so it holds its own copies of the
  // table and the names.
  CLI::Validator known(
      [choices, names](std::string& value) -> std::string {
        // The lower-cased text replaces what was typed: "JSON" is stored as "json", which
        // ChoiceValue can then compare exactly.
        value = Lower(value);
        const bool found =
            std::any_of(choices.begin(), choices.end(), [&](const auto& choice) { return choice.first == value; });
        return found ? std::string() : "'" + value + "' is none of " + names;
      },
      "", "choice");
  // default_str only sets what the help shows; the real default is what the caller put into text
  // beforehand. text is bound by reference and must outlive the parse.
  return app.add_option(flag, text, help)
      ->transform(known)
      ->type_name(names)
      ->default_str(std::string(choices[0].first));
}

template <class T>
T ChoiceValue(const TChoices<T>& choices, const std::string& text) {
  for (const auto& [name, value] : choices)
    if (name == text) return value;
  return choices[0].second;
}

}  // namespace

bool ParseCliOptions(int argc, char** argv, TCliOptions& options, int& exitCode) {
  CLI::App app{
      "Lists the block definitions of JWW and JWS drawings: one row per definition with the file name, the path and "
      "the block name.",
      "tessaro-cli"};
  app.set_version_flag("--version", std::string("tessaro-cli ") + TESSARO_VERSION);
  app.add_option("PATH", options.Paths,
                 "A drawing (.jww or .jws, any letter case) or a folder, whose drawings are listed")
      ->required();
  app.add_flag("-r,--recursive", options.Recursive, "Also search the subfolders of every folder, breadth first");
  const TChoices<TOutputFormat> formats{
      {"txt", TOutputFormat::Txt}, {"csv", TOutputFormat::Csv}, {"json", TOutputFormat::Json}};
  std::string format(formats[0].first);
  AddChoice(app, "--format", format, formats,
            "txt: tab-separated, csv: quoted (both as the results window saves them), json: one object per drawing");
  const TChoices<TOutputEncoding> encodings{{"utf8", TOutputEncoding::Utf8}, {"sjis", TOutputEncoding::Sjis}};
  std::string encoding(encodings[0].first);
  AddChoice(app, "--encoding", encoding, encodings,
            "utf8, or sjis for the bytes as the drawings hold them (CP932); json is always UTF-8");
  app.add_option("-o,--output", options.OutputFile, "Write the rows to FILE instead of standard output")
      ->type_name("FILE");
  // Negative numbers are refused, so -1 in Limit can only mean that the option was not given; 0 is
  // accepted. The empty description keeps the numeric range out of the help.
  app.add_option("--limit", options.Limit, "Stop after N rows (no limit by default)")
      ->check(CLI::Range(0LL, std::numeric_limits<long long>::max()).description(""))
      ->type_name("N");
  app.add_option("--jobs", options.Jobs, "Read N drawings in parallel; the output order stays that of one job")
      ->check(CLI::Range(1, 256).description(""))
      ->type_name("N");
  app.add_flag("--tree", options.Tree, "Report each drawing's block insertion tree and which definitions are used");
  app.add_option("--svg", options.SvgDir,
                 "Also write a picture of every block definition as an SVG file into DIR (created if missing)")
      ->type_name("DIR");
  app.add_option("--catalogue", options.CatalogueDir,
                 "Also write a catalogue of every block name, with pictures, as a page to open in a browser: "
                 "DIR/index.html (DIR created if missing)")
      ->type_name("DIR");
  app.add_option("--catalogue-json", options.CatalogueJson, "Also write the catalogue's data as JSON to FILE")
      ->type_name("FILE");
  app.add_option("--index", options.IndexFile,
                 "Keep what is read in the index FILE (SQLite, made if missing) and take every drawing that has not "
                 "changed since from there, without opening it")
      ->type_name("FILE");
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    exitCode = app.exit(e);
    return false;
  } catch (const CLI::CallForVersion& e) {
    exitCode = app.exit(e);
    return false;
  } catch (const CLI::ParseError& e) {
    // Called for the message it prints; its own code is dropped in favour of 2.
    app.exit(e);
    exitCode = 2;
    return false;
  }
  options.Format = ChoiceValue(formats, format);
  options.Encoding = ChoiceValue(encodings, encoding);
  return true;
}
