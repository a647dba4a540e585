#pragma once
// The sample store's web pages, so that a store link the game opens on a desktop shows a real
// page offline: a details page per game (/store/details?id=IDENTIFIER: picture, name, one
// line about it) and the maker's page listing them all (/store/developer?id=MAKER). The games
// come from a catalogue file under the served root (store/catalogue.txt), read on each
// request so an edit shows at once.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace promo {

struct StoreGame {
  std::string id;       ///< store identifier, "com.kitestudio.bubbletub"
  std::string name;     ///< "Bubbly Tub"
  std::string picture;  ///< file name under /store/pictures/
  std::string line;     ///< one line about the game
};

struct StoreCatalogue {
  std::string maker;  ///< the publisher name, "Kite Studio"
  std::vector<StoreGame> games;

  /// Reads the catalogue: "#" comments, one "maker|NAME" line, then one
  /// "identifier|name|picture|line" line per game. Nothing (with `error` set) when the file
  /// cannot be read or a line is malformed.
  static std::optional<StoreCatalogue> read(const std::filesystem::path& file, std::string& error);
  const StoreGame* find(std::string_view id) const;
};

/// `text` with &, <, >, " and ' written as entities, for HTML text and attribute values.
std::string htmlEscape(std::string_view text);

std::string detailsPage(const StoreCatalogue& catalogue, const StoreGame& game);
std::string makerPage(const StoreCatalogue& catalogue);
/// A small page for a 404: `what` (escaped) says what was not found.
std::string notFoundPage(std::string_view what);

}  // namespace promo
