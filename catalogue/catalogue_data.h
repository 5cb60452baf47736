// The catalogue of a parts library: every listed block definition of every
// drawing read, gathered into one card per block name (the listed name's
// bytes), with the drawings that define it, the different contents it has
// (its variants, told apart by their fingerprints), how often each drawing
// inserts it and whether anything inserts it at all. GUI-free; written as
// one JSON document (see CatalogueJson) that the catalogue page and scripts read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// One block definition as the catalogue keeps it.
struct TCatalogueDefinition {
  std::int32_t Index = 0;       // 0-based position in the drawing's definition list
  std::string Name;             // the listed name, CP932 (cut before "@@SFIGORGFLAG")
  std::string Fingerprint;      // 32 lower-case hex digits of the definition's content
  bool Cyclic = false;          // the definition reaches itself through insertions
  bool Used = false;            // something in the drawing inserts it, at any depth
  std::int32_t Insertions = 0;  // how often the drawing places it, at any depth
};

// One drawing read, with its listed definitions in list order.
struct TCatalogueDrawing {
  std::string Path;      // CP932
  std::string FileName;  // CP932
  bool Loaded = true;    // read to the end of its definitions
  std::uint64_t FailOffset = 0;
  std::vector<TCatalogueDefinition> Definitions;
};

// One different content among the definitions of one name.
struct TCatalogueVariant {
  std::string_view Fingerprint;  // that of the first definition of it, in the catalogue's drawings
  bool Cyclic = false;
  std::size_t Definitions = 0;  // how many definitions have this content
};

// Where a name is defined: drawing (index into Drawings()) and definition.
struct TCatalogueSite {
  std::size_t Drawing = 0;
  std::int32_t Index = 0;
  std::size_t Variant = 0;  // index into the card's Variants
  bool Used = false;
  std::int32_t Insertions = 0;
};

struct TCatalogueCard {
  std::string Name;                         // CP932, the listed bytes
  std::vector<TCatalogueVariant> Variants;  // in the order first met
  std::vector<TCatalogueSite> Sites;        // in reading order
};

class TCatalogue {
 public:
  // Moved, never copied: its maps look into its own drawings.
  TCatalogue() = default;
  TCatalogue(TCatalogue&&) = default;
  TCatalogue& operator=(TCatalogue&&) = default;
  TCatalogue(const TCatalogue&) = delete;
  TCatalogue& operator=(const TCatalogue&) = delete;

  // Adds a drawing in reading order.
  void Add(TCatalogueDrawing drawing);

  const std::vector<TCatalogueDrawing>& Drawings() const { return drawings_; }
  const std::vector<TCatalogueCard>& Cards() const { return cards_; }

 private:
  // The card of each name, and the variant of each card's fingerprint (a
  // common name may have thousands of contents across a library), in two
  // tables of open addressing: a large library adds hundreds of thousands
  // of definitions, one after another on the thread that writes the rows,
  // and a map of nodes allocated one per key and found through a division
  // took most of that thread's time.
  struct TSlot {
    std::uint64_t Hash = 0;
    std::uint32_t Card = 0;
    std::uint32_t Variant = 0;  // for a name: 0; for a fingerprint: its index
    bool Used = false;
  };
  class TTable {
   public:
    // The slot of the key whose hash is hash and for which same(slot) holds,
    // or the free slot where it belongs (call Added after filling it).
    template <class TSame>
    TSlot& Find(std::uint64_t hash, TSame same);
    void Added();

   private:
    void Grow();
    std::vector<TSlot> slots_;  // a power of two of them, at most half used
    std::size_t used_ = 0;
  };

  std::vector<TCatalogueDrawing> drawings_;
  std::vector<TCatalogueCard> cards_;
  TTable cardOfName_;
  TTable variantOf_;
};

// The catalogue as JSON (UTF-8; names and paths shown as the command-line
// lister shows them, the name's bytes and its find key also as hex). With
// pictures, every variant names the file that holds its picture, relative
// to the catalogue's folder: the bundle of its fingerprint,
// "pictures/<first two digits>.js", which holds the picture under the
// fingerprint (see picture_bundle.h), so any name is safe and one content
// has one picture. Written on up to threads threads; the text is the same
// for any number.
std::string CatalogueJson(const TCatalogue& catalogue, bool withPictures, const std::string& generator,
                          unsigned threads = 1);

// The same text in pieces, in order: the parts made on each thread as they
// were made. A large library's catalogue is megabytes, and joining it
// copied it into fresh memory once more before it was written.
struct TJsonPieces {
  std::vector<std::string> Pieces;
  // Per piece: 1 when it holds none of '<', '>' and '&' (see
  // HoldsMarkupCharacter), found by the thread that made it.
  std::vector<char> MarkupFree;
  std::string Joined() const;
  std::vector<std::string_view> Views() const;
};
// inOrder, when given, is called on a thread of its own with the pieces in
// order (each run of them with its markup-free marks) as soon as they are
// made, so that they can be written while the later ones are made; the
// pieces are returned after its last call.
using TJsonPiecesInOrder = std::function<void(std::span<const std::string_view>, std::span<const char>)>;
TJsonPieces CatalogueJsonPieces(const TCatalogue& catalogue, bool withPictures, const std::string& generator,
                                unsigned threads = 1, const TJsonPiecesInOrder& inOrder = {});
