#include "engine/downloads.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "engine/http_transport.h"
#include "engine/log.h"
#include "engine/workers.h"

namespace engine {

// What the decode jobs share with the downloads: one lock for every mailbox, a signal for a
// waiting poll(), and the transport to wake a poll() that waits for the network. The
// downloads clear `transport` before it goes, so a late job never touches it.
struct Downloads::DecodeBoard {
  struct Mailbox {
    bool done = false;
    std::shared_ptr<Image> image;
    std::string error;
  };
  std::mutex mutex;
  std::condition_variable finished;
  std::uint64_t finishedCount = 0;
  HttpTransport* transport = nullptr;
};

struct Downloads::Transfer {
  std::uint64_t id = 0;
  DownloadOwner owner = 0;
  Kind kind = Kind::Text;
  Done done;
  std::string logUrl;  // credentials removed, printable, shortened
  bool inTransport = false;  // started there and not reported back yet
  std::size_t maxBytes = 0;
  int maxSide = 0;
  long maxRedirects = 0;
  bool finished = false;
  std::uint64_t finishOrder = 0;
  DownloadResult result;
  std::shared_ptr<DecodeBoard::Mailbox> decode;  // while the body is being decoded
  std::shared_ptr<Image> picture;  // decoded, given its runtime image id when handed over
};

namespace {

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

// The URL as the log shows it: without credentials, also when it does not parse.
std::string logFormOf(const std::string& url, const std::optional<UrlParts>& parts) {
  if (parts && !parts->withoutCredentials.empty()) return printable(parts->withoutCredentials);
  if (!parts) {
    const auto schemeEnd = url.find("://");
    const auto at = url.find('@');
    if (schemeEnd != std::string::npos && at != std::string::npos && at > schemeEnd)
      return printable(url.substr(0, schemeEnd + 3) + url.substr(at + 1));
  }
  return printable(url);
}

}  // namespace

Downloads::Downloads(std::unique_ptr<HttpTransport> transport, ImageDecoder decoder, DownloadLimits limits,
                     Workers* decoders)
    : limits_(std::move(limits)), transport_(std::move(transport)), decoder_(decoder), decoders_(decoders),
      board_(std::make_shared<DecodeBoard>()), alive_(std::make_shared<bool>(true)) {
  board_->transport = transport_.get();
}

Downloads::~Downloads() {
  *alive_ = false;
  {
    // Decodes still running finish into mailboxes nobody reads, and wake nothing.
    std::lock_guard lock(board_->mutex);
    board_->transport = nullptr;
  }
  transfers_.clear();
  transport_.reset();  // its transfers go with it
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
  transfers_.push_back(std::move(transfer));

  const std::optional<UrlParts> parts = transport_->parseUrl(url);
  t.logUrl = logFormOf(url, parts);
  if (!parts) {
    fail(t, "malformed URL");
    return t.id;
  }
  const std::string& scheme = parts->scheme;
  if (scheme != "https" && !(scheme == "http" && limits_.allowHttp)) {
    fail(t, "scheme " + printable(scheme) + " not allowed");
    return t.id;
  }
  // Once on https, never back to http: a redirect from an https address may lead to https only.
  std::string reason;
  if (!transport_->start(t.id, url, t.maxBytes, scheme == "https", limits_, &reason)) {
    fail(t, reason);
    return t.id;
  }
  t.inTransport = true;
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

void Downloads::ended(std::uint64_t id, HttpOutcome&& outcome) {
  auto it = std::find_if(transfers_.begin(), transfers_.end(), [&](const auto& t) { return t->id == id; });
  if (it == transfers_.end()) return;
  Transfer& t = **it;
  t.inTransport = false;
  t.result.status = outcome.status;

  switch (outcome.end) {
    case HttpOutcome::End::TooLarge:
      fail(t, "body over " + std::to_string(t.maxBytes) + " bytes");
      return;
    case HttpOutcome::End::TooManyRedirects:
      fail(t, "more than " + std::to_string(t.maxRedirects) + " redirects");
      return;
    case HttpOutcome::End::LeftHttps:
      fail(t, "redirected from https to another scheme");
      return;
    case HttpOutcome::End::Failed:
      fail(t, printable(outcome.detail));
      return;
    case HttpOutcome::End::Complete:
      break;
  }
  if (outcome.status >= 400) {
    fail(t, "HTTP status " + std::to_string(outcome.status));
    return;
  }
  if (t.kind == Kind::Image) {
    if (decoders_) {
      startDecode(t, std::move(outcome.body));
      return;
    }
    std::string error;
    std::shared_ptr<Image> image = decoder_ ? decoder_(outcome.body, t.maxSide, &error) : nullptr;
    if (!decoder_) error = "no picture decoder in this run";
    std::string().swap(outcome.body);
    if (!image) {
      fail(t, error);
      return;
    }
    t.picture = std::move(image);
  } else {
    t.result.body = std::move(outcome.body);
  }
  t.result.ok = true;
  lastFailure_.erase(t.logUrl);
  t.finished = true;
  t.finishOrder = ++finishCounter_;
}

void Downloads::startDecode(Transfer& t, std::string body) {
  // Its place among the callbacks is that of its arrival, as when pictures decoded in poll().
  t.finishOrder = ++finishCounter_;
  t.decode = std::make_shared<DecodeBoard::Mailbox>();
  // The job owns the body and shares only the board and its mailbox: it may outlive the
  // transfer (cancelled) and this object (destroyed) without touching either.
  decoders_->run([board = board_, mailbox = t.decode, body = std::move(body), maxSide = t.maxSide,
                  decoder = decoder_] {
    std::string error;
    std::shared_ptr<Image> image = decoder ? decoder(body, maxSide, &error) : nullptr;
    if (!decoder) error = "no picture decoder in this run";
    {
      std::lock_guard lock(board->mutex);
      mailbox->image = std::move(image);
      mailbox->error = std::move(error);
      mailbox->done = true;
      ++board->finishedCount;
      if (board->transport) board->transport->wake();
    }
    board->finished.notify_all();
  });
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
  const std::size_t budget = limits_.receiveBytesPerPoll > 0 ? limits_.receiveBytesPerPoll : SIZE_MAX;
  collectDecoded();
  const bool active = transport_->busy();
  const bool decodingBefore = decoding() > 0;
  const bool wait = waitMs > 0 && !anyFinished();
  if (active) {
    // A finishing decode wakes the network wait too (HttpTransport::wake).
    transport_->pump(wait ? waitMs : 0, budget,
                     [this](std::uint64_t id, HttpOutcome&& outcome) { ended(id, std::move(outcome)); });
  } else if (wait && decodingBefore) {
    waitForDecodes(waitMs);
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
  if ((*it)->inTransport) transport_->cancel(id);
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
