/*
 * Reads the store's catalogue from a text file with '|' between fields and renders its pages as
 * complete HTML strings. The request handler reads the catalogue anew for each store request, so
 * edits show without a restart, then looks up a game or the maker and calls the matching page
 * function. Those functions take plain text and escape it as they insert it, so callers must not
 * escape it first.
 */
#include "store_pages.h"

#include <fstream>

namespace promo {
namespace {

// Empty fields are kept, because read() tells the kinds of line apart by their count:
// "kite|Kite||" gives four fields, the last two empty.
std::vector<std::string> fields(const std::string& line) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while (true) {
    std::size_t next = line.find('|', at);
    out.push_back(line.substr(at, next == std::string::npos ? std::string::npos : next - at));
    if (next == std::string::npos) return out;
    at = next + 1;
  }
}

/// The start of every page: a title, a friendly look that reads on a phone too.
std::string pageStart(std::string_view title) {
  // The title is escaped here, so callers pass it raw.
  return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
         htmlEscape(title) +
         "</title>\n<style>\n"
         "body { font-family: \"Comic Neue\", \"DejaVu Sans\", sans-serif; background: #fffaf0; color: #3b3355;"
         " max-width: 44em; margin: 2em auto; padding: 0 1em; }\n"
         "img { border-radius: 24px; max-width: 100%; }\n"
         ".game { display: flex; gap: 1em; align-items: center; margin: 1em 0; }\n"
         ".game img { width: 128px; }\n"
         "a { color: #2a6fb0; }\n"
         ".note { font-size: 0.9em; color: #6b6385; }\n"
         "</style>\n</head>\n<body>\n";
}

const char* const kPageEnd =
    "<p class=\"note\">A sample store page served by the maker's sample server.</p>\n</body>\n</html>\n";

// Blanks become '+', so "Kite Studio" is sent as "Kite+Studio"; the handler turns each '+' back
// into a blank before it compares names. The result is already escaped for use in an attribute.
std::string makerLink(const StoreCatalogue& catalogue) {
  std::string query;
  for (char c : catalogue.maker) query += c == ' ' ? std::string("+") : std::string(1, c);
  return "/store/developer?id=" + htmlEscape(query);
}

}  // namespace

std::optional<StoreCatalogue> StoreCatalogue::read(const std::filesystem::path& file, std::string& error) {
  std::ifstream in(file);
  if (!in) {
    error = "cannot read the store catalogue " + file.string();
    return std::nullopt;
  }
  StoreCatalogue catalogue;
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    // Counted before blank lines and comments are skipped, so error messages give the true line in
    // the file.
    ++number;
    // getline leaves the carriage return of a CRLF file, which would otherwise end up in the last
    // field.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    const auto parts = fields(line);
    const std::string where = file.string() + ":" + std::to_string(number) + ": ";
    // If several maker lines occur, the last one wins.
    if (parts.size() == 2 && parts[0] == "maker" && !parts[1].empty()) {
      catalogue.maker = parts[1];
    } else if (parts.size() == 4 && !parts[0].empty() && !parts[1].empty()) {
      catalogue.games.push_back({parts[0], parts[1], parts[2], parts[3]});
    } else {
      // One malformed line rejects the whole catalogue, and the handler then answers 500.
      error = where + "expected \"maker|NAME\" or \"identifier|name|picture|line\"";
      return std::nullopt;
    }
  }
  // The maker is required, but a catalogue without games is accepted.
  if (catalogue.maker.empty()) {
    error = file.string() + ": no \"maker|NAME\" line";
    return std::nullopt;
  }
  return catalogue;
}

// The result points into `games`, so it must not outlive the catalogue. With duplicate identifiers
// the first one is found; null means there is none.
const StoreGame* StoreCatalogue::find(std::string_view id) const {
  for (const StoreGame& g : games)
    if (g.id == id) return &g;
  return nullptr;
}

// Works in one pass over the source, so the ampersands it writes are not escaped again. Both quote
// characters are covered because results also go inside attributes. Applying it twice would show
// the entities as text.
std::string htmlEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string detailsPage(const StoreCatalogue& catalogue, const StoreGame& game) {
  std::string page = pageStart(game.name + " - " + catalogue.maker);
  page += "<h1>" + htmlEscape(game.name) + "</h1>\n";
  page += "<p><img src=\"/store/pictures/" + htmlEscape(game.picture) + "\" alt=\"" + htmlEscape(game.name) +
          "\" width=\"256\"></p>\n";
  page += "<p>" + htmlEscape(game.line) + "</p>\n";
  // makerLink escapes its own result, so only the other two values are escaped here.
  page += "<p>By <a href=\"" + makerLink(catalogue) + "\">" + htmlEscape(catalogue.maker) + "</a> &middot; " +
          htmlEscape(game.id) + "</p>\n";
  return page + kPageEnd;
}

std::string makerPage(const StoreCatalogue& catalogue) {
  std::string page = pageStart("Games by " + catalogue.maker);
  page += "<h1>Games by " + htmlEscape(catalogue.maker) + "</h1>\n";
  for (const StoreGame& g : catalogue.games) {
    // The alt text is empty because the game's name follows as a link.
    page += "<div class=\"game\"><img src=\"/store/pictures/" + htmlEscape(g.picture) + "\" alt=\"\">";
    page += "<div><a href=\"/store/details?id=" + htmlEscape(g.id) + "\"><b>" + htmlEscape(g.name) + "</b></a><br>" +
            htmlEscape(g.line) + "</div></div>\n";
  }
  return page + kPageEnd;
}

// `what` can hold the identifier from the request, so escaping it keeps a request from putting
// markup into the page.
std::string notFoundPage(std::string_view what) {
  return pageStart("Not found") + "<h1>Not found</h1>\n<p>" + htmlEscape(what) + "</p>\n" + kPageEnd;
}

}  // namespace promo
