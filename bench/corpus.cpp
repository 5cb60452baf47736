/*
 * Generates the benchmark's drawings and folder trees from a seed. A TDrawingWriter draws random
 * entities and definitions from a TRandom and streams them through TArchiveEmitter, giving a head
 * and a body that WriteFile puts on disk, whole or cut short. The large drawings come from one
 * random stream each. A tree is first laid out by one thread, then filled by several, with a
 * separate stream for each file, so the number of threads doesn't change the content. Adding,
 * removing or moving a random draw changes whatever is drawn after it in the same stream.
 */
#include "bench/corpus.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <fstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include "bench/archive_emitter.h"
#include "platform/codepage.h"

namespace bench {

namespace {

// splitmix64: small, fast and the same on every platform.
class TRandom {
 public:
  explicit TRandom(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next() {
    // The step is odd, so the state runs through all 2^64 values before it repeats; unsigned
    // overflow is intended.
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // 0 <= result < n
  std::uint32_t Below(std::uint32_t n) { return static_cast<std::uint32_t>((Next() >> 32) * n >> 32); }
  // The top 53 bits times 2^-53. A double holds 53 bits exactly, so the result can't round up to
  // 1.
  double Unit() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }
  double Range(double lo, double hi) { return lo + (hi - lo) * Unit(); }
  // Uses up one draw whatever p is; a p of 0 never succeeds and a p of 1 always does.
  bool Chance(double p) { return Unit() < p; }

 private:
  std::uint64_t state_;
};

// Derives the seed of an independent-looking stream. The multiplication spreads small neighbouring
// salts such as 1000 and 1001 over all the bits before they meet the seed.
std::uint64_t Mix(std::uint64_t seed, std::uint64_t salt) {
  TRandom r(seed ^ (salt * 0xD1B54A32D192ED03ull));
  return r.Next();
}

// Words a Japanese drawing's texts, block names and folders are made of, in CP932.
struct TWords {
  // Words are picked by index, so a change in their number or order changes the corpus.
  // MakeFolders uses fixed positions in Folders: 0 to 2 for the middle level, 3 to 11 below it.
  // The list must keep at least twelve entries.
  std::vector<std::string> Texts, Blocks, Folders, Files;
  std::string Font, Marker;

  TWords() {
    const char* texts[] = {"平面図",
                           "立面図",
                           "断面図",
                           "詳細図",
                           "配置図",
                           "外壁",
                           "内壁",
                           "間仕切",
                           "洋室",
                           "和室",
                           "6帖",
                           "8帖",
                           "キッチン",
                           "浴室",
                           "便所",
                           "玄関",
                           "廊下",
                           "収納",
                           "階段",
                           "バルコニー",
                           "給水",
                           "排水",
                           "換気扇",
                           "照明",
                           "コンセント",
                           "鉄筋コンクリート造",
                           "木造",
                           "S=1/100",
                           "GL+500",
                           "FL±0",
                           "W1200",
                           "H2000",
                           "天井高 2400",
                           "仕上げ：クロス貼り",
                           "床：フローリング",
                           "注記",
                           "北",
                           "１階",
                           "２階",
                           "屋根伏図",
                           "ｶﾀｶﾅ",
                           "（株）設計事務所",
                           "〒100-0001"};
    for (const char* t : texts) Texts.push_back(platform::Utf8ToCp932(t));
    const char* blocks[] = {"窓",   "片開き戸", "引違い戸", "便器",   "洗面台", "ユニットバス", "机",
                            "椅子", "ベッド",   "冷蔵庫",   "柱",     "通り芯", "方位記号",     "図枠",
                            "樹木", "自動車",   "人物",     "換気扇", "分電盤", "ダクト"};
    for (const char* b : blocks) Blocks.push_back(platform::Utf8ToCp932(b));
    const char* folders[] = {"意匠",   "構造", "設備", "平面", "立面",     "詳細",
                             "提出用", "old",  "2023", "2024", "確認申請", "実施設計"};
    for (const char* f : folders) Folders.push_back(platform::Utf8ToCp932(f));
    const char* files[] = {"平面図", "立面図", "断面図", "詳細図", "配置図", "plan",
                           "elev",   "detail", "A-1",    "S-2",    "E-3",    "家具配置"};
    for (const char* f : files) Files.push_back(platform::Utf8ToCp932(f));
    Font = platform::Utf8ToCp932("ＭＳ ゴシック");
    Marker = "@@SFIGORGFLAG";
  }
};

const TWords& Words() {
  // Built once, on first use. C++ makes this initialisation thread-safe, and the words are const
  // afterwards, so the worker threads can share them without a lock.
  static const TWords words;
  return words;
}

// What one drawing holds.
struct TDrawingShape {
  std::int32_t Version = 700;
  bool Jws = false;
  std::int32_t Entities = 0;     // -1: as many as fit the byte budget
  std::uint64_t ByteBudget = 0;  // for Entities == -1
  std::int32_t Definitions = 0;
  std::int32_t MeanDefinitionEntities = 30;
};

class TDrawingWriter {
 public:
  // Keeps a reference to rnd, which must outlive the writer and moves on with every draw made
  // here.
  TDrawingWriter(const TDrawingShape& shape, TRandom& rnd)
      : shape_(shape), rnd_(rnd), words_(Words()), body_(shape.Version) {}

  // The header and entity count, then the body.
  void Write(std::string& head, std::string*& body) {
    // The body is made first because the entity count stands before it in the file and, with a
    // byte budget, is known only once the entities are written.
    std::int32_t count = 0;
    if (shape_.Entities >= 0) {
      for (; count < shape_.Entities; ++count) Entity(false);
    } else {
      // Sets aside 2200 bytes for each definition. With a budget of 95000 and 10 definitions the
      // entities may fill 73000. A budget too small for that gives them half: 5000 leaves 2500.
      // The comparison also keeps the unsigned subtraction from wrapping.
      const std::uint64_t definitionBytes = static_cast<std::uint64_t>(shape_.Definitions) * 2200;
      const std::uint64_t target =
          shape_.ByteBudget > definitionBytes + 30000 ? shape_.ByteBudget - definitionBytes : shape_.ByteBudget / 2;
      // The size is checked before each entity, so the last one may overshoot the target. The
      // header isn't counted, and the file's size only comes near the budget.
      while (body_.Size() < target) {
        Entity(false);
        ++count;
      }
    }
    body_.Count(shape_.Definitions);
    // Numbers start at 1, since Insertion uses 0 for no definition.
    for (std::int32_t k = 1; k <= shape_.Definitions; ++k) Definition(k);

    // The header comes after the body in the random stream too. Only the JWW header makes a draw,
    // for its memo, so at the same seed both formats still get the same entities.
    TArchiveEmitter header(shape_.Version);
    if (shape_.Jws) {
      header.JwsHeader();
    } else {
      header.JwwHeader(words_.Texts[rnd_.Below(static_cast<std::uint32_t>(words_.Texts.size()))]);
    }
    header.Count(count);
    head = header.TakeBytes();
    bodyBytes_ = body_.TakeBytes();
    // Points into this writer, so the caller must use the body while the writer lives; this avoids
    // copying a large drawing.
    body = &bodyBytes_;
  }

 private:
  TBase Base() {
    TBase b;
    b.Group = static_cast<std::int32_t>(rnd_.Below(4));
    // Styles and colours stay within 1 to 9, so the style 100 and colour 10 that Entity sets occur
    // only where it sets them.
    b.PenStyle = static_cast<std::uint8_t>(1 + rnd_.Below(9));
    b.PenColor = static_cast<std::uint16_t>(1 + rnd_.Below(9));
    b.PenWidth = static_cast<std::uint16_t>(rnd_.Below(3));
    b.Layer = static_cast<std::uint16_t>(rnd_.Below(16));
    b.LayerGroup = static_cast<std::uint16_t>(rnd_.Below(16));
    b.Flags = 0;
    return b;
  }

  // Rounds to one decimal: 123.456 becomes 1234.56, then 1235, then 123.5.
  double Coord() { return std::round(rnd_.Range(-20000, 20000) * 10) / 10; }

  const std::string& Pick(const std::vector<std::string>& from) {
    // The list must not be empty: Below(0) gives 0, which would then index past its end.
    return from[rnd_.Below(static_cast<std::uint32_t>(from.size()))];
  }

  // A text of one to four words, now and then a long note.
  std::string_view Label() {
    // The returned view points into label_, so it holds only until the next call of Label or
    // another change of label_.
    label_.clear();
    const int n = rnd_.Chance(0.002) ? 80 : 1 + static_cast<int>(rnd_.Below(4));
    for (int i = 0; i < n; ++i) {
      if (i) label_ += ' ';
      label_ += Pick(words_.Texts);
      if (rnd_.Chance(0.3)) label_ += std::to_string(rnd_.Below(1000));
    }
    return label_;
  }

  TText Text() {
    TText t;
    t.Base = Base();
    t.StartX = Coord();
    t.StartY = Coord();
    t.EndX = t.StartX + 25;
    t.EndY = t.StartY;
    t.TextKind = static_cast<std::int32_t>(1 + rnd_.Below(10));
    t.FontName = words_.Font;
    t.Text = Label();
    return t;
  }

  // One entity in realistic proportions: mostly lines, then texts, arcs,
  // dimensions, insertions, points and solids.
  void Entity(bool insideDefinition) {
    // One draw in 0 to 999 picks the kind: 62% lines, 14% texts, 10% arcs, 5% dimensions, 4%
    // insertions, 3% points and 2% solids. Inside definitions the insertions' share turns into
    // lines, which makes those 66%.
    std::uint32_t r = rnd_.Below(1000);
    // Insertions inside definitions are placed by Definition alone.
    if (insideDefinition && r >= 910 && r < 950) r = 0;
    const double x = Coord(), y = Coord();
    if (r < 620) {
      body_.Line(Base(), x, y, x + rnd_.Range(-3000, 3000), y + rnd_.Range(-3000, 3000));
    } else if (r < 760) {
      body_.Text(Text());
    } else if (r < 860) {
      const bool full = rnd_.Chance(0.3);
      // A full circle starts at 0 and sweeps 2 pi; other arcs start anywhere and sweep about a
      // quarter turn.
      body_.Arc(Base(), x, y, rnd_.Range(10, 2000), full ? 0 : rnd_.Range(0, 6.28), full ? 6.283185307179586 : 1.57, 0,
                1, full);
    } else if (r < 910) {
      TText label = Text();
      // Replaces the words that Text put into label_ by a round number from 100 to 9000. It isn't
      // the measured length, which is 1000 each time.
      label_ = std::to_string(100 * (1 + rnd_.Below(90)));
      // Assigning to label_ may move its characters or change their number, so the view has to be
      // taken again.
      label.Text = label_;
      body_.Dimension(Base(), x, y, x + 1000, y, label);
    } else if (r < 950) {
      // After 0 means that each definition of the drawing may be chosen.
      Insertion(0, x, y);
    } else if (r < 980) {
      TBase b = Base();
      if (rnd_.Chance(0.5)) b.PenStyle = 100;
      body_.Point(b, x, y, 0, static_cast<std::int32_t>(rnd_.Below(20)), 0, 1);
    } else {
      TBase b = Base();
      if (rnd_.Chance(0.4)) b.PenColor = 10;
      // A square of side 100, its corners in order around the edge from (x, y).
      const double corners[8] = {x, y, x + 100, y, x + 100, y + 100, x, y + 100};
      body_.Solid(b, corners, static_cast<std::int32_t>(rnd_.Next() & 0xFFFFFF));
    }
  }

  // An insertion of a definition numbered above `after` (so that nesting
  // stays finite), or none when no definition follows.
  void Insertion(std::int32_t after, double x, double y) {
    std::int32_t number = 0;
    // With 10 definitions and after = 7 the draw gives 0 to 2, so number is 8 to 10. After the
    // last definition number stays 0.
    if (shape_.Definitions > after)
      number =
          after + 1 + static_cast<std::int32_t>(rnd_.Below(static_cast<std::uint32_t>(shape_.Definitions - after)));
    // Written even when number is 0, because the caller has already counted this entity.
    body_.Insertion(Base(), x, y, 1, 1, rnd_.Chance(0.2) ? 1.5707963267948966 : 0, number);
  }

  void Definition(std::int32_t k) {
    currentDefinition_ = k;
    name_ = Pick(words_.Blocks);
    name_ += '_';
    // The number keeps names distinct within a drawing even when the same word is picked twice.
    name_ += std::to_string(k);
    if (rnd_.Chance(0.05)) name_ += words_.Marker + std::to_string(rnd_.Below(100));
    // Two stamps in a hundred have their top bit set as well; the low bits still hold k.
    const std::int32_t stamp = rnd_.Chance(0.02) ? static_cast<std::int32_t>(0x80000000u | k) : k;
    const std::int32_t mean = shape_.MeanDefinitionEntities;
    // From a quarter of the mean up to about one and three quarters of it: a mean of 20 gives 5 to
    // 35, a mean of 30 gives 7 to 52.
    const std::int32_t entities =
        mean / 4 + static_cast<std::int32_t>(rnd_.Below(static_cast<std::uint32_t>(mean * 3 / 2 + 1)));
    // The count goes out before the entities, so each pass of the loop below must write exactly
    // one.
    body_.DefinitionHead(Base(), k, stamp, name_, entities);
    for (std::int32_t i = 0; i < entities; ++i) {
      // Nested insertions are rarer than in a drawing, so the tree stays modest.
      if (rnd_.Chance(0.01)) {
        // Passing k allows only higher numbers, so no definition can contain itself, directly or
        // through others.
        Insertion(k, Coord(), Coord());
      } else {
        Entity(true);
      }
    }
    currentDefinition_ = 0;
  }

  TDrawingShape shape_;
  TRandom& rnd_;
  const TWords& words_;
  TArchiveEmitter body_;
  std::string bodyBytes_;
  std::string label_, name_;
  std::int32_t currentDefinition_ = 0;
};

// Writes at most keep bytes of head and body taken as one sequence; the default keeps everything.
// A null body means that the file is the head alone.
void WriteFile(const std::filesystem::path& path, const std::string& head, const std::string* body,
               std::uint64_t keep = ~0ull) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot write " + path.string());
  // With a head of 1000 bytes, keep = 300 writes 300 of them and no body, while keep = 1500 writes
  // the head and 500 bytes of the body.
  const std::uint64_t headPart = std::min<std::uint64_t>(head.size(), keep);
  out.write(head.data(), static_cast<std::streamsize>(headPart));
  if (body != nullptr && keep > head.size()) {
    const std::uint64_t bodyPart = std::min<std::uint64_t>(body->size(), keep - head.size());
    out.write(body->data(), static_cast<std::streamsize>(bodyPart));
  }
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::filesystem::path FsPath(const std::filesystem::path& dir, const std::string& cp932) {
  std::string fs;
  // The names are made in CP932 and must be converted for the file system; one that can't be ends
  // the run instead of being altered.
  if (!platform::Cp932ToFsName(cp932, fs)) throw std::runtime_error("unrepresentable name");
  return dir / fs;
}

}  // namespace

std::string DescribePlan(const TCorpusPlan& p) {
  // Lists each plan value that the functions below read, so two plans that differ in one of them
  // give different lines.
  return "tessaro-bench-corpus 2 seed=" + std::to_string(p.Seed) + " entities=" + std::to_string(p.LargeEntities) +
         " definitions=" + std::to_string(p.LargeDefinitions) + " files=" + std::to_string(p.TreeFiles) +
         " min=" + std::to_string(p.TreeMinBytes) + " max=" + std::to_string(p.TreeMaxBytes) +
         " small=" + std::to_string(p.SmallFiles) + " small_min=" + std::to_string(p.SmallMinBytes) +
         " small_max=" + std::to_string(p.SmallMaxBytes);
}

std::string MakeDrawingBytes(std::uint64_t seed, std::int32_t version, bool jws, std::int32_t entities,
                             std::int32_t definitions) {
  // The same salt as in WriteLargeDrawings, so equal seed, version, format and counts give the
  // same drawing in memory as on disk. With a negative entity count the budget is 0 and no
  // entities are written.
  TRandom rnd(Mix(seed, 1));
  TDrawingShape shape;
  shape.Version = version;
  shape.Jws = jws;
  shape.Entities = entities;
  shape.Definitions = definitions;
  TDrawingWriter writer(shape, rnd);
  std::string head;
  std::string* body = nullptr;
  writer.Write(head, body);
  return head + *body;
}

// Doesn't create dir; when it is missing, WriteFile throws.
void WriteLargeDrawings(const TCorpusPlan& plan, const std::filesystem::path& dir) {
  for (bool jws : {false, true}) {
    // The same seed for both: the JWS drawing holds the same entities.
    TRandom rnd(Mix(plan.Seed, 1));
    TDrawingShape shape;
    shape.Version = 700;
    shape.Jws = jws;
    shape.Entities = plan.LargeEntities;
    shape.Definitions = plan.LargeDefinitions;
    TDrawingWriter writer(shape, rnd);
    std::string head;
    std::string* body = nullptr;
    writer.Write(head, body);
    WriteFile(dir / (jws ? "large.jws" : "large.jww"), head, body);
  }
}

namespace {

// Where the i-th file of the tree goes and what it is.
struct TTreeEntry {
  std::filesystem::path Path;
  // Truncated and WrongSignature start as complete drawings and are damaged afterwards. Garbage is
  // random bytes under a drawing's extension, Other the same under a foreign one.
  enum Kind { Drawing, Truncated, Garbage, Empty, WrongSignature, Other } What = Drawing;
  bool Jws = false;
};

// Only builds the paths; WriteTreeOf creates them. Each of the 24 projects gets one to three
// parts, each part up to three leaves, and some leaves one more folder. Folders of every level are
// listed, so files land at all depths.
std::vector<std::filesystem::path> MakeFolders(const std::filesystem::path& root, TRandom& rnd) {
  const TWords& w = Words();
  std::vector<std::filesystem::path> folders;
  for (int p = 1; p <= 24; ++p) {
    const std::string project = (p % 3 == 0 ? std::string("project_") : platform::Utf8ToCp932("物件")) +
                                (p < 10 ? "0" : "") + std::to_string(p);
    const std::filesystem::path top = FsPath(root, project);
    folders.push_back(top);
    const int parts = 1 + static_cast<int>(rnd.Below(3));
    for (int a = 0; a < parts; ++a) {
      // Consecutive values of a give different remainders, so the parts of a project never share a
      // name: p = 5 with three parts picks 2, 0 and 1.
      const std::filesystem::path mid = FsPath(top, w.Folders[(static_cast<std::size_t>(p) + a) % 3]);
      folders.push_back(mid);
      const int leaves = static_cast<int>(rnd.Below(4));
      for (int b = 0; b < leaves; ++b) {
        const std::filesystem::path leaf = FsPath(mid, w.Folders[3 + (static_cast<std::size_t>(b) + a) % 9]);
        folders.push_back(leaf);
        if (rnd.Chance(0.3)) folders.push_back(FsPath(leaf, w.Folders[10 + rnd.Below(2)]));
      }
    }
  }
  return folders;
}

// What one tree holds: how many files, their sizes and whether other and
// broken files are among the drawings. Salts keep the trees' random streams
// apart.
struct TTreeShape {
  std::int32_t Files = 0;
  std::uint64_t MinBytes = 0;
  std::uint64_t MaxBytes = 0;
  bool Mixed = true;              // other, cut, empty and broken files too
  std::uint64_t FolderSalt = 2;   // the folders and the file names
  std::uint64_t FileSalt = 1000;  // file i draws from salt FileSalt + i
};

// The size of one file from u in [0, 1): every size from min to max, most of
// them small, in the mixed tree (u cubed on a log scale); in the tree of
// small drawings closer to even (u^1.2 on a linear scale, a mean of about
// 95 KB between 5 and 200 KB).
std::uint64_t FileBytes(const TTreeShape& shape, double u) {
  // MinBytes must be above zero in the mixed tree, which divides by it. With 5000 to 500000 bytes
  // and u = 0.5, the exponent is 0.125 and the size about 8900. The other formula gives about
  // 89900 for 5000 to 200000 and the same u.
  const auto lo = static_cast<double>(shape.MinBytes);
  const auto hi = static_cast<double>(shape.MaxBytes);
  if (shape.Mixed) return static_cast<std::uint64_t>(lo * std::pow(hi / lo, u * u * u));
  return static_cast<std::uint64_t>(lo + (hi - lo) * std::pow(u, 1.2));
}

void WriteTreeOf(const TTreeShape& shape, std::uint64_t seed, const std::filesystem::path& dir, unsigned threads) {
  TRandom rnd(Mix(seed, shape.FolderSalt));
  const std::vector<std::filesystem::path> folders = MakeFolders(dir, rnd);
  // All folders exist before the first thread starts, so the workers only open files.
  for (const auto& f : folders) std::filesystem::create_directories(f);

  const TWords& w = Words();
  std::vector<TTreeEntry> entries(static_cast<std::size_t>(shape.Files));
  static const char* const kOtherExtensions[] = {".txt", ".pdf", ".dxf", ".jwk", ".bak", ".jwf"};
  for (std::int32_t i = 0; i < shape.Files; ++i) {
    TTreeEntry& e = entries[static_cast<std::size_t>(i)];
    // Out of 1000 files about 940 are good drawings, 12 truncated, 10 garbage, 4 empty, 4 with a
    // wrong signature and 30 of other types.
    const std::uint32_t r = rnd.Below(1000);
    e.What = !shape.Mixed ? TTreeEntry::Drawing
             : r < 940    ? TTreeEntry::Drawing
             : r < 952    ? TTreeEntry::Truncated
             : r < 962    ? TTreeEntry::Garbage
             : r < 966    ? TTreeEntry::Empty
             : r < 970    ? TTreeEntry::WrongSignature
                          : TTreeEntry::Other;
    e.Jws = rnd.Chance(0.25);
    std::string ext = e.Jws ? ".jws" : ".jww";
    if (rnd.Chance(0.3)) ext = e.Jws ? ".JWS" : ".JWW";
    if (e.What == TTreeEntry::Other) ext = kOtherExtensions[rnd.Below(6)];
    // The index i makes each name unique, so two files in the same folder can't overwrite each
    // other: plan_17.jww.
    const std::string name =
        w.Files[rnd.Below(static_cast<std::uint32_t>(w.Files.size()))] + "_" + std::to_string(i) + ext;
    e.Path = FsPath(folders[rnd.Below(static_cast<std::uint32_t>(folders.size()))], name);
  }

  std::atomic<std::int32_t> next{0};
  std::atomic<bool> failed{false};
  // Needs no lock: only the thread that sets failed first writes it, and it is read after all
  // threads have joined.
  std::string error;
  auto work = [&] {
    try {
      // The atomic increment gives each index to one thread. After a failure the others finish
      // their current file and then stop.
      for (std::int32_t i = next++; i < shape.Files && !failed; i = next++) {
        const TTreeEntry& e = entries[static_cast<std::size_t>(i)];
        // Seeded from the index, not from the thread, so a file's content doesn't depend on which
        // worker takes it or when.
        TRandom fr(Mix(seed, shape.FileSalt + static_cast<std::uint64_t>(i)));
        const std::uint64_t bytes = FileBytes(shape, fr.Unit());
        if (e.What == TTreeEntry::Empty) {
          WriteFile(e.Path, std::string(), nullptr);
          continue;
        }
        if (e.What == TTreeEntry::Garbage || e.What == TTreeEntry::Other) {
          // Junk files take a quarter of the drawn size.
          std::string junk(static_cast<std::size_t>(bytes / 4), '\0');
          for (char& c : junk) c = static_cast<char>(fr.Next());
          WriteFile(e.Path, junk, nullptr);
          continue;
        }
        TDrawingShape drawing;
        static const std::int32_t kJwwVersions[] = {700, 700, 700, 700, 700, 700, 600, 600, 420, 351, 300, 250};
        // Half of the JWW drawings are version 700 and a sixth 600; the four older versions get a
        // twelfth each. The bound of 12 must match the table's length.
        drawing.Version = e.Jws ? (fr.Chance(0.8) ? 700 : 600) : kJwwVersions[fr.Below(12)];
        drawing.Jws = e.Jws;
        // Selects the byte budget instead of a fixed number of entities.
        drawing.Entities = -1;
        drawing.ByteBudget = bytes;
        drawing.Definitions = static_cast<std::int32_t>(fr.Below(11));
        drawing.MeanDefinitionEntities = 20;
        TDrawingWriter writer(drawing, fr);
        std::string head;
        std::string* body = nullptr;
        writer.Write(head, body);
        // Changes one byte of the header; everything after it stays a complete drawing.
        if (e.What == TTreeEntry::WrongSignature) head[3] = 'X';
        std::uint64_t keep = ~0ull;
        if (e.What == TTreeEntry::Truncated) {
          // Keeps 5 to 95 percent of the whole, so a short file may already end inside its header.
          keep = static_cast<std::uint64_t>(static_cast<double>(head.size() + body->size()) * fr.Range(0.05, 0.95));
        }
        WriteFile(e.Path, head, body, keep);
      }
    } catch (const std::exception& ex) {
      // An exception leaving a thread would end the program, so it is noted here. exchange returns
      // the old value, so only the first failure stores its message.
      if (!failed.exchange(true)) error = ex.what();
    }
  };
  std::vector<std::thread> pool;
  // At least one worker runs, even when threads is 0.
  for (unsigned t = 0; t < std::max(1u, threads); ++t) pool.emplace_back(work);
  for (std::thread& t : pool) t.join();
  // Passes the workers' failure on to the caller's thread; files already written stay on disk.
  if (failed) throw std::runtime_error(error);
}

}  // namespace

// Keeps the default salts and Mixed, so broken and foreign files are among the drawings.
void WriteTree(const TCorpusPlan& plan, const std::filesystem::path& dir, unsigned threads) {
  TTreeShape shape;
  shape.Files = plan.TreeFiles;
  shape.MinBytes = plan.TreeMinBytes;
  shape.MaxBytes = plan.TreeMaxBytes;
  WriteTreeOf(shape, plan.Seed, dir, threads);
}

void WriteSmallTree(const TCorpusPlan& plan, const std::filesystem::path& dir, unsigned threads) {
  TTreeShape shape;
  shape.Files = plan.SmallFiles;
  shape.MinBytes = plan.SmallMinBytes;
  shape.MaxBytes = plan.SmallMaxBytes;
  // Good drawings only, with sizes from the linear formula in FileBytes.
  shape.Mixed = false;
  shape.FolderSalt = 3;
  shape.FileSalt = 1u << 30;  // far from the mixed tree's files
  WriteTreeOf(shape, plan.Seed, dir, threads);
}

}  // namespace bench
