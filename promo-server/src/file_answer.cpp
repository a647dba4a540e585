/*
 * Turns a resolved file into a complete Response, sending either the bytes of an open file,
 * possibly a stored compressed form, or a text filled in from a template. fileAnswer settles on
 * one Representation, uses its tag and date to decide on a 304, then its size to plan ranges. That
 * order matters, because tag, size and ranges all describe the chosen form. File content is not
 * read into the body here: pieces carry offsets and lengths, and the connection reads them while
 * sending.
 */
#include "file_answer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <random>
#include <string>

#include "caching.h"
#include "encoding.h"
#include "ranges.h"

namespace promo {

namespace fs = std::filesystem;

namespace {

/// What is sent: the bytes of an open file, or a text made from one.
struct Representation {
  // Shared with the Response, so the file outlives fileAnswer and can be read during sending.
  std::shared_ptr<OpenFile> file;
  std::string text;  ///< used when `file` is empty
  std::uint64_t size = 0;
  std::string etag;
  std::optional<std::time_t> lastModified;
};

std::string hex(std::uint64_t value) {
  // Room for the 16 hex digits of a 64-bit value and the terminating null.
  char text[17];
  std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(value));
  return text;
}

std::uint64_t mtimeNanoseconds(const struct stat& st) {
  return static_cast<std::uint64_t>(st.st_mtim.tv_sec) * 1000000000u + static_cast<std::uint64_t>(st.st_mtim.tv_nsec);
}

/// Opens a regular file without blocking on a FIFO swapped in since it was found.
std::optional<Representation> openFile(const fs::path& file, Coding coding) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  auto handle = std::make_shared<OpenFile>(fd);
  struct stat st {};
  // Checks the open descriptor rather than the path, so size and time belong to the very file that
  // will be sent.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  Representation r;
  r.file = std::move(handle);
  r.size = static_cast<std::uint64_t>(st.st_size);
  // A 4096-byte brotli file gets "1000-<mtime in hex>-br"; the coding at the end keeps the tags of
  // different forms apart.
  std::string tag = hex(r.size) + "-" + hex(mtimeNanoseconds(st));
  if (coding != Coding::Identity) tag += "-" + std::string(codingName(coding));
  r.etag = "\"" + tag + "\"";
  r.lastModified = st.st_mtim.tv_sec;
  return r;
}

std::optional<Representation> readTemplate(const fs::path& file, std::string_view base) {
  auto opened = openFile(file, Coding::Identity);
  if (!opened) return std::nullopt;
  std::string raw(opened->size, '\0');
  std::size_t got = 0;
  // pread may return fewer bytes than asked. Reaching the end early means the file shrank, and the
  // template is given up rather than filled from a partial text.
  while (got < raw.size()) {
    const ssize_t n = ::pread(opened->file->fd(), raw.data() + got, raw.size() - got, static_cast<off_t>(got));
    if (n <= 0) return std::nullopt;
    got += static_cast<std::size_t>(n);
  }
  Representation r;
  r.text = fillTemplate(raw, base);
  r.size = r.text.size();
  // The text depends on the base address as well as the file: tag it by what is sent, and
  // give no date (the same file under another base is another text).
  std::uint64_t hash = 1469598103934665603u;  // FNV-1a
  for (unsigned char c : r.text) hash = (hash ^ c) * 1099511628211u;
  // The leading t is no hex digit, so this tag cannot equal one made by openFile.
  r.etag = "\"t" + hex(hash) + "\"";
  return r;
}

/// The compressed form beside the found file, when it is there and not older than the file.
std::optional<fs::path> variantOf(const Resolved& found, Coding coding, const struct stat& original) {
  // Goes through the same lookup as the original file instead of just appending the suffix to its
  // path.
  Resolved variant = resolveUnderRoot(found.folder, found.inner + std::string(variantSuffix(coding)));
  struct stat st {};
  if (variant.result != Lookup::Found || ::stat(variant.file.c_str(), &st) != 0 ||
      mtimeNanoseconds(st) < mtimeNanoseconds(original))
    return std::nullopt;
  return std::move(variant.file);
}

// For an open file the piece only names the range to read. For a text the bytes are copied in
// behind the prefix, and length 0 tells the sender there is nothing to read from a file.
BodyPiece slice(const Representation& r, std::string prefix, std::uint64_t first, std::uint64_t length) {
  if (r.file) return {std::move(prefix), first, length};
  return {std::move(prefix) + r.text.substr(first, length), 0, 0};
}

std::string boundary() {
  // One generator per thread, so connections answering at once need no lock.
  thread_local std::mt19937_64 random{std::random_device{}()};
  return "byteranges-" + hex(random()) + hex(random());
}

}  // namespace

Response fileAnswer(const Resolved& found, const RequestHead& request, std::string_view base) {
  Response res;
  const std::string type = contentTypeFor(found.file);
  std::optional<Representation> r;
  Coding coding = Coding::Identity;
  bool varies = false;
  if (isTemplate(found.file)) {
    r = readTemplate(found.file, base);
  } else {
    struct stat original {};
    if (::stat(found.file.c_str(), &original) == 0) {
      const auto brotli = variantOf(found, Coding::Brotli, original);
      const auto gzip = variantOf(found, Coding::Gzip, original);
      // Set even when the plain file is chosen, since another client may get a compressed form
      // from the same address and a cache must keep them apart.
      varies = brotli || gzip;
      const std::string* accept = request.field("Accept-Encoding");
      coding = chooseCoding(accept ? std::optional<std::string_view>(*accept) : std::nullopt, brotli.has_value(),
                            gzip.has_value());
      const fs::path& file = coding == Coding::Brotli ? *brotli : coding == Coding::Gzip ? *gzip : found.file;
      r = openFile(file, coding);
      // The variant can vanish between the lookup and the open. Resetting coding along with the
      // file matters, or the plain bytes would go out labelled as compressed.
      if (!r && coding != Coding::Identity) {
        coding = Coding::Identity;
        r = openFile(found.file, coding);
      }
    }
  }
  if (!r) {
    res.setText(500, "cannot read the file\n", "text/plain");
    return res;
  }

  // Fields that a 304 repeats.
  res.set("Cache-Control", std::string(cacheControlFor(request.path)));
  res.set("ETag", r->etag);
  if (r->lastModified) res.set("Last-Modified", httpDate(*r->lastModified));
  if (varies) res.set("Vary", "Accept-Encoding");

  const std::string* noneMatch = request.field("If-None-Match");
  const std::string* modifiedSince = request.field("If-Modified-Since");
  bool current = false;
  // If-None-Match takes precedence: when it is present the date is ignored, even if no tag
  // matched.
  if (noneMatch) {
    current = noneMatchHits(*noneMatch, r->etag);
  } else if (modifiedSince && r->lastModified) {
    const auto since = parseHttpDate(*modifiedSince);
    // Both sides are whole seconds, so a date taken from Last-Modified compares equal. An
    // unreadable date leaves current false and the file is sent.
    current = since && *r->lastModified <= *since;
  }
  if (current) {
    res.status = 304;
    return res;
  }

  if (coding != Coding::Identity) res.set("Content-Encoding", std::string(codingName(coding)));
  res.set("Accept-Ranges", "bytes");
  res.file = r->file;

  RangePlan plan;
  const std::string* range = request.field("Range");
  const std::string* ifRange = request.field("If-Range");
  // An If-Range that no longer holds drops the Range, so a client never joins pieces of two
  // versions. Offsets count bytes of the chosen form, compressed or not.
  if (range && (!ifRange || ifRangeHolds(*ifRange, r->etag, r->lastModified))) plan = planRanges(*range, r->size);
  const std::string total = std::to_string(r->size);
  switch (plan.answer) {
    case RangeAnswer::Whole:
      res.set("Content-Type", type);
      res.body.push_back(slice(*r, {}, 0, r->size));
      break;
    case RangeAnswer::Unsatisfiable:
      res.status = 416;
      res.set("Content-Range", "bytes */" + total);
      break;
    case RangeAnswer::Partial:
      res.status = 206;
      if (plan.ranges.size() == 1) {
        const ByteRange& only = plan.ranges.front();
        res.set("Content-Type", type);
        // Both ends are inclusive: the first 100 bytes of 1000 read "bytes 0-99/1000".
        res.set("Content-Range", "bytes " + std::to_string(only.first) + "-" + std::to_string(only.last) + "/" + total);
        res.body.push_back(slice(*r, {}, only.first, only.length()));
        break;
      }
      const std::string mark = boundary();
      res.set("Content-Type", "multipart/byteranges; boundary=" + mark);
      // Empty for the first part, so the body opens with the boundary; later parts begin with the
      // line break that ends the previous part's data.
      std::string separator;
      for (const ByteRange& part : plan.ranges) {
        std::string partHead = separator + "--" + mark + "\r\nContent-Type: " + type + "\r\nContent-Range: bytes " +
                               std::to_string(part.first) + "-" + std::to_string(part.last) + "/" + total + "\r\n\r\n";
        res.body.push_back(slice(*r, std::move(partHead), part.first, part.length()));
        separator = "\r\n";
      }
      // The closing mark is text only; its zero length keeps the sender from reading the file
      // again.
      res.body.push_back({"\r\n--" + mark + "--\r\n", 0, 0});
      break;
  }
  if (!r->file) res.file.reset();
  return res;
}

}  // namespace promo
