/*
 * Picks the answer for a request by its method and then its path. answer() refuses other methods
 * first, then tries the fixed paths, and leaves the rest to resolveRequest(), whose outcome
 * becomes a redirect, a file or a short text error. storePage() serves both store paths from a
 * catalogue it reads anew for each request.
 */
#include "site.h"

#include <algorithm>

#include "file_answer.h"
#include "store_pages.h"

namespace promo {

namespace {

constexpr std::string_view kHtml = "text/html; charset=utf-8";

/// The sample store's page, or a 404/500 page saying why not.
Response storePage(const Site& site, const RequestHead& request, bool details) {
  Response res;
  std::string error;
  const auto catalogue = StoreCatalogue::read(site.root / "store" / "catalogue.txt", error);
  res.set("Cache-Control", "no-cache");
  if (!catalogue) {
    // Calling an empty std::function throws, so a site without `complain` has to be skipped.
    if (site.complain) site.complain(error);
    res.setText(500, notFoundPage("The store's catalogue cannot be read."), kHtml);
    return res;
  }
  // Keeps a missing id apart from an empty one: without an id the maker's page is shown, while a
  // details request looks up the empty string.
  const std::optional<std::string> given = queryValue(request.query, "id");
  const std::string id = given.value_or("");
  if (details) {
    if (const StoreGame* game = catalogue->find(id)) {
      res.setText(200, detailsPage(*catalogue, *game), kHtml);
    } else {
      res.setText(404, notFoundPage("No game with the identifier \"" + id + "\"."), kHtml);
    }
    return res;
  }
  // The maker's page; "id" is the publisher name as the store's links write it ("Kite+Studio",
  // a "+" for each blank, which some clients send as %2B).
  std::string maker = id;
  // Changed in a copy, so the 404 below quotes the id as it was given.
  std::replace(maker.begin(), maker.end(), '+', ' ');
  if (!given || maker == catalogue->maker) {
    res.setText(200, makerPage(*catalogue), kHtml);
  } else {
    res.setText(404, notFoundPage("No maker called \"" + id + "\"."), kHtml);
  }
  return res;
}

}  // namespace

Response answer(const Site& site, const RequestHead& request) {
  Response res;
  if (request.method != "GET" && request.method != "HEAD") {
    res.setText(405, "only GET and HEAD\n", "text/plain");
    // HTTP requires a 405 to list the methods that are allowed.
    res.set("Allow", "GET, HEAD");
    return res;
  }
  if (request.path == "/probe") {
    res.status = 204;
    return res;
  }
  // Matched before the file lookup, so a file at the same path under the root or a mount is not
  // reached.
  if (request.path == "/store/details") return storePage(site, request, /*details=*/true);
  if (request.path == "/store/developer") return storePage(site, request, /*details=*/false);

  std::string redirect;
  const Resolved found = resolveRequest(site.root, site.mounts, request.path, &redirect);
  // A redirect is looked at before `found.result` and wins over it.
  if (!redirect.empty()) {
    res.setText(301, "", "text/plain");
    res.set("Location", redirect);
    return res;
  }
  switch (found.result) {
    case Lookup::Found:
      return fileAnswer(found, request, site.base);
    case Lookup::BadPath:
      res.setText(400, "bad path\n", "text/plain");
      break;
    case Lookup::Forbidden:
      res.setText(403, "forbidden\n", "text/plain");
      break;
    case Lookup::NotFound:
      res.setText(404, "not found\n", "text/plain");
      break;
  }
  return res;
}

}  // namespace promo
