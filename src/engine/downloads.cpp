#include "engine/downloads.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "engine/image_decode.h"
#include "engine/log.h"
#include "engine/worker_pool.h"

namespace engine {

// What the decode jobs share with the downloads: one lock for every mailbox, a signal for a
// waiting poll(), and the multi handle to wake a poll() that waits for the network. The
// downloads clear `multi` before the handle goes, so a late job never touches it.
struct Downloads::DecodeBoard {
  struct Mailbox {
    bool done = false;
    std::shared_ptr<Image> image;
    std::string error;
  };
  std::mutex mutex;
  std::condition_variable finished;
  std::uint64_t finishedCount = 0;
  CURLM* multi = nullptr;
};

struct Downloads::Transfer {
  std::uint64_t id = 0;
  DownloadOwner owner = 0;
  Kind kind = Kind::Text;
  Done done;
  std::string logUrl;  // credentials removed, printable, shortened
  CURL* easy = nullptr;
  std::size_t maxBytes = 0;
  int maxSide = 0;
  long maxRedirects = 0;
  bool overflow = false;
  bool paused = false;           // the poll's receive budget ran out in the middle of it
  std::size_t* budget = nullptr;  // the downloads' receive budget
  std::string body;
  char errorBuffer[CURL_ERROR_SIZE] = {};
  bool finished = false;
  std::uint64_t finishOrder = 0;
  DownloadResult result;
  std::shared_ptr<DecodeBoard::Mailbox> decode;  // while the body is being decoded
  std::shared_ptr<Image> picture;  // decoded, given its runtime image id when handed over
  bool startedOnHttps = false;
};

namespace {

std::once_flag curlInitOnce;

void initCurl() {
  std::call_once(curlInitOnce, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// One diagnostic line must stay one line and must not carry user:password.
std::string printable(const std::string& text) {
  constexpr std::size_t kMax = 300;
  std::string out;
  for (unsigned char c : text) {
    if (out.size() >= kMax) {
      out += "...";
      break;
    }
    out += (c < 0x20 || c == 0x7F) ? '?' : static_cast<char>(c);
  }
  return out;
}

// Parses the URL; on success gives its lower-case scheme and a form fit for the log.
bool parseUrl(const std::string& url, std::string* scheme, std::string* logUrl) {
  *logUrl = printable(url);
  CURLU* parsed = curl_url();
  if (!parsed) return false;
  bool ok = false;
  if (curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
    char* part = nullptr;
    if (curl_url_get(parsed, CURLUPART_SCHEME, &part, 0) == CURLUE_OK && part) {
      *scheme = lower(part);
      ok = true;
    }
    curl_free(part);
    curl_url_set(parsed, CURLUPART_USER, nullptr, 0);
    curl_url_set(parsed, CURLUPART_PASSWORD, nullptr, 0);
    char* clean = nullptr;
    if (curl_url_get(parsed, CURLUPART_URL, &clean, 0) == CURLUE_OK && clean)
      *logUrl = printable(clean);
    curl_free(clean);
  } else {
    // Unparsed: still keep anything that looks like credentials out of the log.
    const auto schemeEnd = url.find("://");
    const auto at = url.find('@');
    if (schemeEnd != std::string::npos && at != std::string::npos && at > schemeEnd)
      *logUrl = printable(url.substr(0, schemeEnd + 3) + url.substr(at + 1));
  }
  curl_url_cleanup(parsed);
  return ok;
}

}  // namespace

std::size_t Downloads::writeBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  const size_t bytes = size * count;
  if (*transfer->budget == 0) {
    // curl keeps these bytes and hands them over again once the next poll() resumes it.
    transfer->paused = true;
    return CURL_WRITEFUNC_PAUSE;
  }
  *transfer->budget -= std::min(*transfer->budget, bytes);
  if (bytes > transfer->maxBytes - transfer->body.size()) {
    transfer->overflow = true;
    return 0;  // makes curl abort the transfer with CURLE_WRITE_ERROR
  }
  if (transfer->body.empty()) {
    // A declared length (within the bound) is room made once, not a string grown and copied
    // again and again while a picture arrives.
    curl_off_t declared = -1;
    if (curl_easy_getinfo(transfer->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &declared) == CURLE_OK && declared > 0 &&
        static_cast<std::size_t>(declared) <= transfer->maxBytes)
      transfer->body.reserve(static_cast<std::size_t>(declared));
  }
  transfer->body.append(data, bytes);
  return bytes;
}

Downloads::Downloads(DownloadLimits limits, WorkerPool* decoders)
    : limits_(std::move(limits)), decoders_(decoders), board_(std::make_shared<DecodeBoard>()),
      alive_(std::make_shared<bool>(true)) {
  initCurl();
  multi_ = curl_multi_init();
  if (!multi_) logEngine("downloads unavailable: cannot create the transfer handle");
  board_->multi = static_cast<CURLM*>(multi_);
}

Downloads::~Downloads() {
  *alive_ = false;
  {
    // Decodes still running finish into mailboxes nobody reads, and wake nothing.
    std::lock_guard lock(board_->mutex);
    board_->multi = nullptr;
  }
  for (auto& transfer : transfers_) {
    if (!transfer->easy) continue;
    curl_multi_remove_handle(static_cast<CURLM*>(multi_), transfer->easy);
    curl_easy_cleanup(transfer->easy);
  }
  transfers_.clear();
  if (multi_) curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

std::uint64_t Downloads::getText(const std::string& url, DownloadOwner owner, Done done) {
  return start(url, owner, std::move(done), Kind::Text);
}

std::uint64_t Downloads::getImage(const std::string& url, DownloadOwner owner, Done done) {
  return start(url, owner, std::move(done), Kind::Image);
}

std::uint64_t Downloads::start(const std::string& url, DownloadOwner owner, Done done, Kind kind) {
  auto transfer = std::make_unique<Transfer>();
  Transfer& t = *transfer;
  t.id = nextId_++;
  t.owner = owner;
  t.kind = kind;
  t.done = std::move(done);
  t.maxBytes = kind == Kind::Image ? limits_.maxImageBytes : limits_.maxTextBytes;
  t.maxSide = limits_.maxImageSide;
  t.maxRedirects = limits_.maxRedirects;
  t.budget = &receiveBudget_;
  transfers_.push_back(std::move(transfer));

  std::string scheme;
  if (!parseUrl(url, &scheme, &t.logUrl)) {
    fail(t, "malformed URL");
    return t.id;
  }
  if (scheme != "https" && !(scheme == "http" && limits_.allowHttp)) {
    fail(t, "scheme " + printable(scheme) + " not allowed");
    return t.id;
  }
  if (!multi_ || !(t.easy = curl_easy_init())) {
    fail(t, "cannot create a transfer");
    return t.id;
  }

  const char* protocols = limits_.allowHttp ? "http,https" : "https";
  // Once on https, never back to http: a redirect from an https address may lead to https only.
  t.startedOnHttps = scheme == "https";
  const char* redirectProtocols = t.startedOnHttps ? "https" : protocols;
  CURL* e = t.easy;
  curl_easy_setopt(e, CURLOPT_URL, url.c_str());
  curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorBuffer);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Downloads::writeBody);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, protocols);
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, redirectProtocols);
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(e, CURLOPT_MAXREDIRS, limits_.maxRedirects);
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, limits_.connectTimeoutMs);
  curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, limits_.totalTimeoutMs);
  if (limits_.lowSpeedBytesPerSecond > 0 && limits_.lowSpeedSeconds > 0) {
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, limits_.lowSpeedBytesPerSecond);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, limits_.lowSpeedSeconds);
  }
  // A declared Content-Length over the bound fails before the body; undeclared lengths are
  // counted in writeBody.
  curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t.maxBytes));
  // No Accept-Encoding is sent and nothing is inflated: the bound counts the bytes we keep.
  curl_easy_setopt(e, CURLOPT_HTTP_CONTENT_DECODING, 0L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!limits_.caFile.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, limits_.caFile.c_str());
  curl_easy_setopt(e, CURLOPT_USERAGENT, "LaundryDay/1");

  if (curl_multi_add_handle(static_cast<CURLM*>(multi_), e) != CURLM_OK) {
    curl_easy_cleanup(e);
    t.easy = nullptr;
    fail(t, "cannot start the transfer");
  }
  return t.id;
}

void Downloads::fail(Transfer& t, const std::string& reason) {
  t.finished = true;
  if (t.finishOrder == 0) t.finishOrder = ++finishCounter_;
  t.result.ok = false;
  t.result.error = reason;
  t.result.image.reset();
  // A download retried again and again (the connectivity probe while offline) logs its
  // failure once, not every time: the same reason for the same address is not repeated
  // until that address has worked again.
  std::string& last = lastFailure_[t.logUrl];
  if (last != reason) logEngine("download " + t.logUrl + " failed: " + reason + (last.empty() ? "" : " (was: " + last + ")"));
  last = reason;
}

void Downloads::finish(Transfer& t, int code) {
  long status = 0;
  curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
  curl_multi_remove_handle(static_cast<CURLM*>(multi_), t.easy);
  curl_easy_cleanup(t.easy);
  t.easy = nullptr;
  t.result.status = status;

  const auto curlCode = static_cast<CURLcode>(code);
  if (t.overflow || curlCode == CURLE_FILESIZE_EXCEEDED) {
    t.body.clear();
    fail(t, "body over " + std::to_string(t.maxBytes) + " bytes");
    return;
  }
  if (curlCode == CURLE_TOO_MANY_REDIRECTS) {
    fail(t, "more than " + std::to_string(t.maxRedirects) + " redirects");
    return;
  }
  if (curlCode == CURLE_UNSUPPORTED_PROTOCOL && t.startedOnHttps) {
    fail(t, "redirected from https to another scheme");
    return;
  }
  if (curlCode != CURLE_OK) {
    const std::string detail = t.errorBuffer[0] ? t.errorBuffer : curl_easy_strerror(curlCode);
    fail(t, printable(detail));
    return;
  }
  if (status >= 400) {
    fail(t, "HTTP status " + std::to_string(status));
    return;
  }
  if (t.kind == Kind::Image) {
    if (decoders_) {
      startDecode(t);
      return;
    }
    std::string error;
    std::shared_ptr<Image> image = decodeImage(t.body, t.maxSide, &error);
    std::string().swap(t.body);
    if (!image) {
      fail(t, error);
      return;
    }
    t.picture = std::move(image);
  } else {
    t.result.body = std::move(t.body);
  }
  t.result.ok = true;
  lastFailure_.erase(t.logUrl);
  t.finished = true;
  t.finishOrder = ++finishCounter_;
}

void Downloads::startDecode(Transfer& t) {
  // Its place among the callbacks is that of its arrival, as when pictures decoded in poll().
  t.finishOrder = ++finishCounter_;
  t.decode = std::make_shared<DecodeBoard::Mailbox>();
  // The job owns the body and shares only the board and its mailbox: it may outlive the
  // transfer (cancelled) and this object (destroyed) without touching either.
  decoders_->run([board = board_, mailbox = t.decode, body = std::move(t.body), maxSide = t.maxSide] {
    std::string error;
    std::shared_ptr<Image> image = decodeImage(body, maxSide, &error);
    {
      std::lock_guard lock(board->mutex);
      mailbox->image = std::move(image);
      mailbox->error = std::move(error);
      mailbox->done = true;
      ++board->finishedCount;
      if (board->multi) curl_multi_wakeup(board->multi);
    }
    board->finished.notify_all();
  });
  t.body.clear();
}

bool Downloads::collectDecoded() {
  bool any = false;
  for (auto& transfer : transfers_) {
    Transfer& t = *transfer;
    if (!t.decode) continue;
    std::shared_ptr<Image> image;
    std::string error;
    {
      std::lock_guard lock(board_->mutex);
      if (!t.decode->done) continue;
      image = std::move(t.decode->image);
      error = std::move(t.decode->error);
    }
    t.decode.reset();
    any = true;
    if (!image) {
      fail(t, error);
      continue;
    }
    t.picture = std::move(image);
    t.result.ok = true;
    lastFailure_.erase(t.logUrl);
    t.finished = true;
  }
  return any;
}

bool Downloads::anyFinished() const {
  return std::any_of(transfers_.begin(), transfers_.end(), [](const auto& t) { return t->finished; });
}

bool Downloads::anyActive() const {
  return std::any_of(transfers_.begin(), transfers_.end(), [](const auto& t) { return t->easy; });
}

std::size_t Downloads::decoding() const {
  return static_cast<std::size_t>(
      std::count_if(transfers_.begin(), transfers_.end(), [](const auto& t) { return t->decode != nullptr; }));
}

void Downloads::waitForDecodes(int waitMs) {
  std::unique_lock lock(board_->mutex);
  board_->finished.wait_for(lock, std::chrono::milliseconds(waitMs), [this] {
    return std::none_of(transfers_.begin(), transfers_.end(), [](const auto& t) { return t->decode && !t->decode->done; });
  });
}

void Downloads::poll(int waitMs) {
  const auto start = std::chrono::steady_clock::now();
  auto* multi = static_cast<CURLM*>(multi_);
  receiveBudget_ = limits_.receiveBytesPerPoll > 0 ? limits_.receiveBytesPerPoll : SIZE_MAX;
  // Resuming may hand over the bytes held back at once (into this poll's budget); a transfer
  // may even finish here, which the perform below reports.
  for (auto& transfer : transfers_) {
    if (!transfer->paused || !transfer->easy) continue;
    transfer->paused = false;
    curl_easy_pause(transfer->easy, CURLPAUSE_CONT);
  }
  collectDecoded();
  const bool active = multi && anyActive();
  const bool decodingBefore = decoding() > 0;
  if (waitMs > 0 && !anyFinished()) {
    // A finishing decode wakes the network wait too (curl_multi_wakeup).
    if (active)
      curl_multi_poll(multi, nullptr, 0, waitMs, nullptr);
    else if (decodingBefore)
      waitForDecodes(waitMs);
  }
  if (active) {
    int running = 0;
    curl_multi_perform(multi, &running);
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
      if (message->msg != CURLMSG_DONE) continue;
      Transfer* t = nullptr;
      curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &t);
      if (t) finish(*t, message->data.result);
    }
  }
  collectDecoded();
  if (waitMs > 0 && decoding() > 0) {
    // Bodies that have arrived: their decodes may still make it within the wait, all of them,
    // so that a waiting poll hands over the same pictures as when they decoded right here.
    const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    const int left = waitMs - static_cast<int>(spent.count());
    if (left > 0) {
      waitForDecodes(left);
      collectDecoded();
    }
  }

  // Callbacks may add or cancel transfers, so pick the finished ones first and look each up
  // again just before its turn. Transfers that finish during a callback wait for the next poll.
  std::vector<std::pair<std::uint64_t, std::uint64_t>> ready;  // finish order, id
  for (const auto& t : transfers_)
    if (t->finished) ready.emplace_back(t->finishOrder, t->id);
  std::sort(ready.begin(), ready.end());
  const std::shared_ptr<bool> alive = alive_;
  for (const auto& entry : ready) {
    auto it = std::find_if(transfers_.begin(), transfers_.end(),
                           [&](const auto& t) { return t->id == entry.second; });
    if (it == transfers_.end()) continue;  // cancelled by an earlier callback
    std::unique_ptr<Transfer> transfer = std::move(*it);
    transfers_.erase(it);
    if (transfer->picture) {
      // Ids in the order pictures are handed over: the same in every run of a replay.
      transfer->picture->id = newRuntimeImageId();
      transfer->result.image = std::move(transfer->picture);
    }
    if (transfer->done) transfer->done(transfer->result);
    if (!*alive) return;  // a callback destroyed this object
  }
}

void Downloads::dropTransfer(std::uint64_t id) {
  auto it = std::find_if(transfers_.begin(), transfers_.end(),
                         [&](const auto& t) { return t->id == id; });
  if (it == transfers_.end()) return;
  if ((*it)->easy) {
    curl_multi_remove_handle(static_cast<CURLM*>(multi_), (*it)->easy);
    curl_easy_cleanup((*it)->easy);
  }
  transfers_.erase(it);
}

void Downloads::cancel(std::uint64_t id) { dropTransfer(id); }

void Downloads::cancelOwner(DownloadOwner owner) {
  std::vector<std::uint64_t> ids;
  for (const auto& t : transfers_)
    if (t->owner == owner) ids.push_back(t->id);
  for (std::uint64_t id : ids) dropTransfer(id);
}

std::size_t Downloads::inFlight() const { return transfers_.size(); }

const DownloadLimits& Downloads::limits() const { return limits_; }

void Downloads::setLimits(const DownloadLimits& limits) { limits_ = limits; }

}  // namespace engine
