#include "cli/cli_options.h"

#include <CLI/CLI.hpp>
#include <map>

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
  const std::map<std::string, TOutputFormat> formats{
      {"txt", TOutputFormat::Txt}, {"csv", TOutputFormat::Csv}, {"json", TOutputFormat::Json}};
  app.add_option("--format", options.Format,
                 "txt: tab-separated, csv: quoted (both as the results window saves them), json: one object per "
                 "drawing")
      ->transform(CLI::CheckedTransformer(formats, CLI::ignore_case))
      ->default_str("txt");
  const std::map<std::string, TOutputEncoding> encodings{{"utf8", TOutputEncoding::Utf8},
                                                         {"sjis", TOutputEncoding::Sjis}};
  app.add_option("--encoding", options.Encoding,
                 "utf8, or sjis for the bytes as the drawings hold them (CP932); json is always UTF-8")
      ->transform(CLI::CheckedTransformer(encodings, CLI::ignore_case))
      ->default_str("utf8");
  app.add_option("-o,--output", options.OutputFile, "Write the rows to FILE instead of standard output");
  app.add_option("--limit", options.Limit, "Stop after N rows (no limit by default)")->check(CLI::NonNegativeNumber);
  app.add_option("--jobs", options.Jobs, "Read N drawings in parallel; the output order stays that of one job")
      ->check(CLI::Range(1, 256));
  app.add_flag("--tree", options.Tree, "Report each drawing's block insertion tree and which definitions are used");
  app.add_option("--svg", options.SvgDir,
                 "Also write a picture of every block definition as an SVG file into DIR (created if missing)")
      ->type_name("DIR");
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    exitCode = app.exit(e);
    return false;
  } catch (const CLI::CallForVersion& e) {
    exitCode = app.exit(e);
    return false;
  } catch (const CLI::ParseError& e) {
    app.exit(e);
    exitCode = 2;
    return false;
  }
  return true;
}
