// tessaro-cli: lists the block definitions of JWW and JWS drawings.
#include <cstdio>
#include <string>

#include "app/search_step.h"
#include "platform/codepage.h"
#include "platform/text_map.h"
#include "readers/jwsunit.h"
#include "readers/jwwunit.h"
#include "support/Func_.h"


int main(int argc, char** argv) {
  bool utf8 = true;
  int status = 0;
  TJwwData jww;
  TJwsData jws;
  for (int a = 1; a < argc; ++a) {
    std::string arg = argv[a];
    if (arg == "--encoding" && a + 1 < argc) {
      utf8 = std::string(argv[++a]) == "utf8";
      continue;
    }
    std::string path;
    if (!platform::FsNameToCp932(arg, path)) continue;
    std::string ext = platform::AnsiUpper(path.substr(path.rfind('.') == std::string::npos ? path.size() : path.rfind('.')));
    std::string name = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
    auto emit = [&](auto& reader, bool ok) {
      for (int i = 0; i < reader.BlockDefCount; ++i) {
        std::string row = name + "\t" + path + "\t" + TrimBlockName(reader.BlockDef[i].Name) + "\r\n";
        if (utf8) row = platform::Cp932ToUtf8(row);
        std::fwrite(row.data(), 1, row.size(), stdout);
      }
      if (!ok) {
        std::fprintf(stderr, "%s: reading stopped at byte %llu\n", arg.c_str(), (unsigned long long)reader.FailOffset());
        status = 1;
      }
      reader.Clear();
    };
    if (ext == ".JWW" && jww.IsJwwFile(path)) emit(jww, jww.LoadFromFile(path));
    if (ext == ".JWS" && jws.IsJwsFile(path)) emit(jws, jws.LoadFromFile(path));
  }
  return status;
}
