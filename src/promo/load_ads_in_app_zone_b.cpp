#include "promo/load_ads_in_app_zone_b.h"

#include <pugixml.hpp>

#include "engine/downloads.h"
#include "engine/log.h"
#include "promo/app_in_app_getter.h"
#include "promo/remote_text.h"
#include "promo/runtime_picture.h"

namespace game {

namespace {

/// The text of a node as the document model gives it: an element's text is that of every
/// text and CDATA node below it; a text, CDATA, comment or instruction node gives its value.
void appendText(const pugi::xml_node& node, std::string& out) {
  switch (node.type()) {
    case pugi::node_pcdata:
    case pugi::node_cdata:
      out += node.value();
      break;
    case pugi::node_element:
      // Comments and instructions nested in an element are left out here, although the same kinds
      // give their value when passed in directly.
      for (const pugi::xml_node& child : node.children())
        if (child.type() == pugi::node_element || child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
          appendText(child, out);
      break;
    default:
      out += node.value();
      break;
  }
}

std::string innerText(const pugi::xml_node& node) {
  std::string out;
  appendText(node, out);
  return out;
}

/// The node-th child (from 0) of `parent`, or an empty node.
pugi::xml_node childAt(const pugi::xml_node& parent, int index) {
  // Nodes of every kind count, not just elements, so a comment kept by the parser takes up an
  // index too.
  int k = 0;
  for (const pugi::xml_node& child : parent.children())
    if (k++ == index) return child;
  return {};
}

/// The document-level rules that the reader leaves to its caller (it is run in fragment mode
/// so that stray top-level text stays visible): exactly one root element, no text beside it,
/// and a declaration only as the very first node.
bool wellFormedTop(const pugi::xml_document& doc, std::string& why) {
  int elements = 0, index = 0;
  for (const pugi::xml_node& n : doc.children()) {
    switch (n.type()) {
      case pugi::node_element:
        ++elements;
        break;
      case pugi::node_pcdata:
      case pugi::node_cdata:
        why = "text outside the root element";
        return false;
      case pugi::node_declaration:
        // The index also counts comments, a doctype and instructions, so a declaration after even
        // one comment is refused.
        if (index != 0) {
          why = "XML declaration not at the start";
          return false;
        }
        break;
      default:
        break;
    }
    ++index;
  }
  if (elements != 1) {
    why = elements == 0 ? "no root element" : "more than one root element";
    return false;
  }
  return true;
}

// Returns void, which lets the callers log and leave in one statement: return skip(...).
void skip(const std::string& why) { engine::logEngine("LoadAdsInApp_ZoneB: " + why + "; zone B stays unsized"); }

}  // namespace

void LoadAdsInApp_ZoneB::describe(engine::Describe<LoadAdsInApp_ZoneB>& d) {
  d.field("LinkServer", &LoadAdsInApp_ZoneB::LinkServer);
  d.state("JsonData", &LoadAdsInApp_ZoneB::document);
  d.state("linkID", &LoadAdsInApp_ZoneB::storeId);
  d.state("ListDatagame", &LoadAdsInApp_ZoneB::entries);
  d.state("indexGame", &LoadAdsInApp_ZoneB::nextEntry);
  d.op("RequestFromServer", &LoadAdsInApp_ZoneB::RequestFromServer);
  d.op("setImage", &LoadAdsInApp_ZoneB::setImage);
}

void LoadAdsInApp_ZoneB::onCreated() { world().keepAcrossScenes(self()); }

void LoadAdsInApp_ZoneB::onFirstFrame() { RequestFromServer(); }

void LoadAdsInApp_ZoneB::RequestFromServer() {
  downloadText(LinkServer, "WaitForRequestData", [this](const engine::DownloadResult& r) {
    if (!r.ok) return;
    document = r.body;
    std::size_t length = characterCount(document);
    if (length < 1000)
      ParseDataServer(document);
    else
      skip("document of " + std::to_string(length) + " characters (at most 999)");
  });
}

void LoadAdsInApp_ZoneB::ParseDataServer(const std::string& data) {
  if (data.empty()) return skip("empty document");
  pugi::xml_document doc;
  const unsigned options = pugi::parse_default | pugi::parse_declaration | pugi::parse_doctype |
                           pugi::parse_comments | pugi::parse_pi | pugi::parse_fragment;
  pugi::xml_parse_result parsed = doc.load_buffer(data.data(), data.size(), options, pugi::encoding_utf8);
  if (!parsed) return skip(std::string("not well-formed XML (") + parsed.description() + ")");
  if (std::string why; !wellFormedTop(doc, why)) return skip("not well-formed XML (" + why + ")");
  // The root is the second top-level node: the declaration comes first.
  pugi::xml_node root = childAt(doc, 1);
  if (!root) return skip("no second top-level node");
  pugi::xml_node games = childAt(root, 0);
  if (!games) return skip("the root has no child");
  entries = splitAll(innerText(games), ",");
  AppInAppGetter::of(world()).zoneB.SetLength(static_cast<int>(entries.size()));
  pugi::xml_node picture = childAt(root, 1);
  if (!picture) {
    engine::logEngine("LoadAdsInApp_ZoneB: the root has no picture node; zone B gets no entry");
    return;
  }
  ParseDataGame(innerText(picture));
}

void LoadAdsInApp_ZoneB::ParseDataGame(const std::string& pictureUrl) {
  if (nextEntry < 0 || nextEntry >= static_cast<int>(entries.size())) return;
  storeId = entries[static_cast<std::size_t>(nextEntry)];
  if (pictureUrl == "NONE") {
    setImage();
    return;
  }
  downloadImage(pictureUrl, "WaitForGetImage", [this](const engine::DownloadResult& r) {
    if (r.ok && r.image) {
      const std::shared_ptr<const engine::RuntimeImage>& image = r.image;
      const int w = image->width, h = image->height;
      std::vector<engine::Sprite> quarters(4);
      quarters[2] = engine::Sprite::fromImage(image, lowerLeftQuarter(w, h));
      quarters[3] = engine::Sprite::fromImage(image, lowerRightQuarter(w, h));
      quarters[0] = engine::Sprite::fromImage(image, upperLeftQuarter(w, h));
      quarters[1] = engine::Sprite::fromImage(image, upperRightQuarter(w, h));
      mSprites = std::move(quarters);
    }
    setImage();
  });
}

void LoadAdsInApp_ZoneB::setImage() {
  if (!mSprites || nextEntry < 0 || nextEntry >= static_cast<int>(mSprites->size())) return;
  AppInAppGetter::of(world()).zoneB.Push(storeId, (*mSprites)[static_cast<std::size_t>(nextEntry)]);
  ++nextEntry;
  if (nextEntry < static_cast<int>(entries.size())) ParseDataGame("NONE");
}

}  // namespace game
