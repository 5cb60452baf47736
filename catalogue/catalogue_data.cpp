#include "catalogue/catalogue_data.h"

#include <nlohmann/json.hpp>

#include "platform/codepage.h"
#include "support/Func_.h"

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

void TCatalogue::Add(TCatalogueDrawing drawing) {
  const std::size_t drawingIndex = drawings_.size();
  for (const TCatalogueDefinition& def : drawing.Definitions) {
    auto [at, added] = cardOfName_.try_emplace(def.Name, cards_.size());
    if (added) {
      cards_.push_back({def.Name, {}, {}});
      variantOf_.emplace_back();
    }
    TCatalogueCard& card = cards_[at->second];
    auto [known, isNew] = variantOf_[at->second].try_emplace(def.Fingerprint, card.Variants.size());
    const std::size_t variant = known->second;
    if (isNew) card.Variants.push_back({def.Fingerprint, def.Cyclic, 0});
    ++card.Variants[variant].Definitions;
    card.Sites.push_back({drawingIndex, def.Index, variant, def.Used, def.Insertions});
  }
  drawings_.push_back(std::move(drawing));
}

std::string CataloguePicturePath(const std::string& fingerprintHex) {
  return "pictures/" + fingerprintHex.substr(0, 2) + "/" + fingerprintHex + ".svg";
}

std::string CatalogueJson(const TCatalogue& catalogue, bool withPictures, const std::string& generator) {
  using nlohmann::ordered_json;
  ordered_json doc;
  doc["format"] = 1;
  doc["generator"] = generator;
  ordered_json drawings = ordered_json::array();
  for (const TCatalogueDrawing& d : catalogue.Drawings()) {
    ordered_json o;
    o["path"] = platform::Cp932ToUtf8(d.Path);
    o["file"] = platform::Cp932ToUtf8(d.FileName);
    o["loaded"] = d.Loaded;
    if (!d.Loaded) o["stopped_at"] = d.FailOffset;
    drawings.push_back(std::move(o));
  }
  doc["drawings"] = std::move(drawings);
  ordered_json blocks = ordered_json::array();
  for (const TCatalogueCard& card : catalogue.Cards()) {
    ordered_json b;
    b["name"] = platform::Cp932ToUtf8(card.Name);
    b["name_cp932"] = Hex(card.Name);
    b["key"] = Hex(MakeFindKey(card.Name));
    ordered_json variants = ordered_json::array();
    for (const TCatalogueVariant& v : card.Variants) {
      ordered_json o;
      o["fingerprint"] = v.Fingerprint;
      o["cyclic"] = v.Cyclic;
      o["definitions"] = v.Definitions;
      if (withPictures) o["picture"] = CataloguePicturePath(v.Fingerprint);
      variants.push_back(std::move(o));
    }
    b["variants"] = std::move(variants);
    ordered_json sites = ordered_json::array();
    for (const TCatalogueSite& s : card.Sites)
      sites.push_back({{"drawing", s.Drawing},
                       {"index", s.Index},
                       {"variant", s.Variant},
                       {"used", s.Used},
                       {"insertions", s.Insertions}});
    b["definitions"] = std::move(sites);
    blocks.push_back(std::move(b));
  }
  doc["blocks"] = std::move(blocks);
  return doc.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}
