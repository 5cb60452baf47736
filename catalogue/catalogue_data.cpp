#include "catalogue/catalogue_data.h"

#include <algorithm>
#include <charconv>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

#include "catalogue/json_string.h"
#include "catalogue/picture_bundle.h"
#include "platform/codepage.h"
#include "support/Func_.h"
#include "support/on_threads.h"

#define XXH_INLINE_ALL
#include <xxhash.h>

namespace {

std::string Hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    out += kDigits[b >> 4];
    out += kDigits[b & 0x0F];
  }
  return out;
}

}  // namespace

namespace {

std::uint64_t NameHash(std::string_view name) { return XXH3_64bits(name.data(), name.size()); }

std::uint64_t VariantHash(std::size_t card, std::string_view fingerprint) {
  return XXH3_64bits_withSeed(fingerprint.data(), fingerprint.size(), card);
}

}  // namespace

template <class TSame>
TCatalogue::TSlot& TCatalogue::TTable::Find(std::uint64_t hash, TSame same) {
  if ((used_ + 1) * 2 > slots_.size()) Grow();
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t at = static_cast<std::size_t>(hash) & mask;; at = (at + 1) & mask) {
    TSlot& slot = slots_[at];
    if (!slot.Used || (slot.Hash == hash && same(slot))) return slot;
  }
}

void TCatalogue::TTable::Added() { ++used_; }

void TCatalogue::TTable::Grow() {
  std::vector<TSlot> old(slots_.empty() ? 64 : 2 * slots_.size());
  old.swap(slots_);
  const std::size_t mask = slots_.size() - 1;
  for (const TSlot& slot : old) {
    if (!slot.Used) continue;
    std::size_t at = static_cast<std::size_t>(slot.Hash) & mask;
    while (slots_[at].Used) at = (at + 1) & mask;
    slots_[at] = slot;
  }
}

// The cards and variants keep views of the names and fingerprints of the
// definitions kept in drawings_: a drawing's definitions stay where they
// are once it is added (a list of drawings that grows moves each drawing's
// list whole, not its definitions), and the run saves a copy of each.
void TCatalogue::Add(TCatalogueDrawing drawing) {
  const std::size_t drawingIndex = drawings_.size();
  drawings_.push_back(std::move(drawing));
  for (const TCatalogueDefinition& def : drawings_.back().Definitions) {
    const std::string_view name = def.Name;
    TSlot& named = cardOfName_.Find(NameHash(name), [&](const TSlot& s) { return cards_[s.Card].Name == name; });
    if (!named.Used) {
      named = {NameHash(name), static_cast<std::uint32_t>(cards_.size()), 0, true};
      cardOfName_.Added();
      cards_.push_back({def.Name, {}, {}});
    }
    const std::uint32_t cardIndex = named.Card;
    TCatalogueCard& card = cards_[cardIndex];
    const std::string_view fingerprint = def.Fingerprint;
    const std::uint64_t variantHash = VariantHash(cardIndex, fingerprint);
    TSlot& known = variantOf_.Find(variantHash, [&](const TSlot& s) {
      return s.Card == cardIndex && card.Variants[s.Variant].Fingerprint == fingerprint;
    });
    if (!known.Used) {
      known = {variantHash, cardIndex, static_cast<std::uint32_t>(card.Variants.size()), true};
      variantOf_.Added();
      card.Variants.push_back({def.Fingerprint, def.Cyclic, 0});
    }
    const std::size_t variant = known.Variant;
    ++card.Variants[variant].Definitions;
    card.Sites.push_back({drawingIndex, def.Index, variant, def.Used, def.Insertions});
  }
}

namespace {

// JSON text written straight into one string: the catalogue of a large
// library has hundreds of thousands of values, too many to build as a tree
// of JSON values first.
class TJsonText {
 public:
  explicit TJsonText(std::string& out) : out_(out) {}

  // A string value; utf8 is valid UTF-8 (the code page conversion gives
  // nothing else).
  TJsonText& String(std::string_view utf8) {
    AppendJsonString(out_, utf8);
    return *this;
  }
  TJsonText& Key(std::string_view name) {  // name: plain ASCII
    Separate();
    if (name.size() > kMostKey) {
      out_.append(1, '"').append(name).append("\":");
      fresh_ = true;
      return *this;
    }
    // A key of the catalogue's own is short: made on the stack, appended once.
    char key[kMostKey + 3] = {'"'};
    const std::size_t size = name.copy(key + 1, kMostKey);
    key[size + 1] = '"';
    key[size + 2] = ':';
    out_.append(key, size + 3);
    fresh_ = true;
    return *this;
  }
  TJsonText& Value(std::string_view utf8) {
    Separate();
    return String(utf8);
  }
  TJsonText& Number(std::uint64_t value) {
    Separate();
    return Digits(value);
  }
  TJsonText& Signed(std::int64_t value) {
    Separate();
    return Digits(value);
  }
  TJsonText& Bool(bool value) {
    Separate();
    out_ += value ? "true" : "false";
    return *this;
  }
  TJsonText& Open(char bracket) {
    Separate();
    out_ += bracket;
    fresh_ = true;
    return *this;
  }
  TJsonText& Close(char bracket) {
    out_ += bracket;
    fresh_ = false;
    return *this;
  }

 private:
  static constexpr std::size_t kMostKey = 16;

  template <class TInteger>
  TJsonText& Digits(TInteger value) {
    char digits[24];
    const char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out_.append(digits, static_cast<std::size_t>(end - digits));
    return *this;
  }

  // A comma before every value but the first of an object or array, and
  // none right after a key.
  void Separate() {
    if (!fresh_) out_ += ',';
    fresh_ = false;
  }

  std::string& out_;
  bool fresh_ = true;
};

}  // namespace

namespace {

void DrawingJson(TJsonText& json, const TCatalogueDrawing& d) {
  json.Open('{').Key("path").Value(platform::Cp932ToUtf8(d.Path));
  json.Key("file").Value(platform::Cp932ToUtf8(d.FileName)).Key("loaded").Bool(d.Loaded);
  if (!d.Loaded) json.Key("stopped_at").Number(d.FailOffset);
  json.Close('}');
}

void CardJson(TJsonText& json, const TCatalogueCard& card, bool withPictures) {
  json.Open('{').Key("name").Value(platform::Cp932ToUtf8(card.Name));
  json.Key("name_cp932").Value(Hex(card.Name)).Key("key").Value(Hex(MakeFindKey(card.Name)));
  json.Key("variants").Open('[');
  for (const TCatalogueVariant& v : card.Variants) {
    json.Open('{').Key("fingerprint").Value(v.Fingerprint).Key("cyclic").Bool(v.Cyclic);
    json.Key("definitions").Number(v.Definitions);
    if (const int bundle = PictureBundleIndex(v.Fingerprint); withPictures && bundle >= 0)
      json.Key("picture").Value(PictureBundlePath(bundle));
    json.Close('}');
  }
  json.Close(']').Key("definitions").Open('[');
  for (const TCatalogueSite& s : card.Sites) {
    json.Open('{').Key("drawing").Number(s.Drawing).Key("index").Signed(s.Index).Key("variant").Number(s.Variant);
    json.Key("used").Bool(s.Used).Key("insertions").Signed(s.Insertions).Close('}');
  }
  json.Close(']').Close('}');
}

// The slices of the lists of a document: each writes a run of a list's
// values, comma-separated, into a text of its own.
class TJsonSlices {
 public:
  // Cuts items into up to parts slices of about equal weight, each to be
  // written by write(json, item).
  template <class TItem, class TWeight, class TWrite>
  void AddList(const std::vector<TItem>& items, unsigned parts, TWeight weight, TWrite write) {
    std::size_t total = 0;
    for (const TItem& item : items) total += weight(item);
    const std::size_t count = std::max<std::size_t>(1, std::min<std::size_t>(parts, items.size()));
    std::vector<std::size_t> bounds{0};
    for (std::size_t i = 0, sum = 0; i < items.size() && bounds.size() < count; ++i) {
      sum += weight(items[i]);
      if (sum * count >= total * bounds.size()) bounds.push_back(i + 1);
    }
    bounds.push_back(items.size());
    lists_.back().First = slices_.size();
    for (std::size_t k = 0; k + 1 < bounds.size(); ++k) {
      const std::size_t from = bounds[k], to = bounds[k + 1];
      if (from == to) continue;  // a slice of nothing: no text, and no comma before it
      slices_.push_back([&items, weight, write, from, to](std::string& text) {
        // Room for about what the slice takes (a value of a list is some
        // tens of bytes per unit of weight), so that its text seldom moves
        // as it grows.
        std::size_t sliceWeight = 0;
        for (std::size_t i = from; i < to; ++i) sliceWeight += weight(items[i]);
        text.reserve(sliceWeight * 128);
        TJsonText json(text);
        for (std::size_t i = from; i < to; ++i) write(json, items[i]);
      });
    }
    lists_.back().End = slices_.size();
  }
  // The document's own text before the next list (or, last, after them all).
  void AddText(std::string text) { lists_.push_back({std::move(text), 0, 0}); }

  // Writes every slice, on up to threads threads (so the text is the same
  // for any number), each looked over for markup characters by the thread
  // that wrote it, and gives the pieces in order: the texts between the
  // lists, and the slices of a list with a comma between two. The slices
  // are taken in their order, and inOrder, when given, is handed the pieces
  // on a thread of its own as soon as each run of them is made.
  TJsonPieces Pieces(unsigned threads, const TJsonPiecesInOrder& inOrder) {
    // Where each slice goes among the pieces, known before any is made.
    TJsonPieces result;
    std::vector<std::size_t> pieceOf(slices_.size());
    const auto add = [&](std::string text, bool free) {
      result.Pieces.push_back(std::move(text));
      result.MarkupFree.push_back(free ? 1 : 0);
    };
    for (TList& list : lists_) {
      const bool beforeFree = !HoldsMarkupCharacter(list.Before);  // looked at before the text is moved
      add(std::move(list.Before), beforeFree);
      for (std::size_t i = list.First; i < list.End; ++i) {
        if (i != list.First) add(",", true);
        pieceOf[i] = result.Pieces.size();
        add({}, false);
      }
    }
    TMade made;
    made.Made.assign(result.Pieces.size(), 1);
    for (const std::size_t p : pieceOf) made.Made[p] = 0;
    std::thread handing;
    if (inOrder) handing = std::thread([&] { HandInOrder(result, made, inOrder); });
    OnThreads(slices_.size(), threads, [&](std::size_t i) {
      // Made in a string of the thread's own and moved into its place once
      // whole: the pieces' strings lie side by side, and appending to them
      // there made every thread wait for the cache line its neighbour was
      // writing (15 threads were only three times as quick as one).
      std::string text;
      slices_[i](text);
      const std::size_t p = pieceOf[i];
      result.MarkupFree[p] = HoldsMarkupCharacter(text) ? 0 : 1;
      result.Pieces[p] = std::move(text);
      {
        std::lock_guard<std::mutex> lock(made.Mutex);
        made.Made[p] = 1;
      }
      made.Changed.notify_one();
    });
    if (handing.joinable()) handing.join();
    return result;
  }

 private:
  // Which pieces are made, for the thread that hands them on to wait on.
  struct TMade {
    std::mutex Mutex;
    std::condition_variable Changed;
    std::vector<char> Made;  // per piece
  };

  // Hands inOrder every run of made pieces, in order, waiting for each
  // piece that is not made yet.
  static void HandInOrder(const TJsonPieces& pieces, TMade& made, const TJsonPiecesInOrder& inOrder) {
    std::vector<std::string_view> run;
    const std::size_t count = pieces.Pieces.size();
    for (std::size_t from = 0; from < count;) {
      std::size_t to = from;
      {
        std::unique_lock<std::mutex> lock(made.Mutex);
        made.Changed.wait(lock, [&] { return made.Made[from] != 0; });
        while (to < count && made.Made[to] != 0) ++to;
      }
      run.assign(pieces.Pieces.begin() + static_cast<std::ptrdiff_t>(from),
                 pieces.Pieces.begin() + static_cast<std::ptrdiff_t>(to));
      inOrder(run, std::span<const char>(pieces.MarkupFree).subspan(from, to - from));
      from = to;
    }
  }

  struct TList {
    std::string Before;              // the document's text before the list
    std::size_t First = 0, End = 0;  // its slices in slices_
  };
  std::vector<TList> lists_;
  std::vector<std::function<void(std::string&)>> slices_;
};

}  // namespace

std::string TJsonPieces::Joined() const {
  std::size_t size = 0;
  for (const std::string& piece : Pieces) size += piece.size();
  std::string text;
  text.reserve(size);
  for (const std::string& piece : Pieces) text += piece;
  return text;
}

std::vector<std::string_view> TJsonPieces::Views() const { return {Pieces.begin(), Pieces.end()}; }

TJsonPieces CatalogueJsonPieces(const TCatalogue& catalogue, bool withPictures, const std::string& generator,
                                unsigned threads, const TJsonPiecesInOrder& inOrder) {
  TJsonSlices slices;
  std::string text;  // the document's own parts between the lists
  TJsonText json(text);
  json.Open('{').Key("format").Number(1).Key("generator").Value(generator);
  json.Key("drawings").Open('[');
  slices.AddText(std::exchange(text, {}));
  // A few slices per thread, so that they end together however unlike
  // their items are, and the first are handed on early.
  const unsigned parts = 4 * std::max(threads, 1u);
  slices.AddList(
      catalogue.Drawings(), parts, [](const TCatalogueDrawing&) { return std::size_t{1}; },
      [](TJsonText& part, const TCatalogueDrawing& d) { DrawingJson(part, d); });
  json.Close(']').Key("blocks").Open('[');
  slices.AddText(std::exchange(text, {}));
  slices.AddList(
      catalogue.Cards(), parts, [](const TCatalogueCard& card) { return 1 + card.Variants.size() + card.Sites.size(); },
      [withPictures](TJsonText& part, const TCatalogueCard& card) { CardJson(part, card, withPictures); });
  json.Close(']').Close('}');
  text += '\n';
  slices.AddText(std::exchange(text, {}));
  return slices.Pieces(threads, inOrder);
}

std::string CatalogueJson(const TCatalogue& catalogue, bool withPictures, const std::string& generator,
                          unsigned threads) {
  return CatalogueJsonPieces(catalogue, withPictures, generator, threads, {}).Joined();
}
