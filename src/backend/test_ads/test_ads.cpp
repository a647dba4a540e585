/*
 * Simulates an ad provider on a clock that moves only in advance(). A load queues a pending fill,
 * advance() fills what has come due, and show() parks the interstitial in the shared state until a
 * timed or player close takes it out. The close then becomes a job, run by the delivery thread or
 * by the next advance(). Ads and provider share one Shared block, so an ad handle stays usable
 * after the provider is gone. Shared::m guards ad state and jobsMutex_ guards the job queue;
 * handlers run with neither held.
 */
#include "backend/test_ads/test_ads.h"

#include <algorithm>
#include <exception>
#include <queue>
#include <vector>

#include "engine/deployment.h"
#include "engine/log.h"

namespace engine::test_ads {
namespace {
// Summed frame times can land just short of the due time: 90 steps of 1/60 s may come out slightly
// under 1.5, and without the slack the fill would slip a frame.
constexpr double kDueEpsilon = 1e-6;  // a fill due within this of now is due now
}

TestAdsOptions TestAdsOptions::fromDeployment(const Deployment& d, bool autoClose) {
  TestAdsOptions o;
  o.fill = d.flag("testAds.fill", o.fill);
  // A negative delay becomes 0, so a due time never lies before the load that set it.
  o.fillDelaySeconds = std::max(0.0, d.number("testAds.fillDelaySeconds", o.fillDelaySeconds));
  o.closeAfterSeconds = std::max(0.0, d.number("testAds.closeAfterSeconds", o.closeAfterSeconds));
  o.creativesUrl = d.text("testAds.creativesUrl");
  o.autoClose = autoClose;
  return o;
}

int TestAdsView::bannerHeight(int windowHeight) {
  if (windowHeight <= 400) return 32;
  if (windowHeight <= 720) return 50;
  return 90;
}

// Everything below Shared::m is guarded by it, except what is atomic or has its own mutex.
struct TestAds::Shared {
  mutable std::mutex m;
  TestAdsOptions options;
  double now = 0;

  // One load waiting to fill; schedule() gets either a banner or an interstitial, and the other
  // pointer stays empty. Being weak, an entry doesn't keep its ad alive, and one whose ad is gone
  // fills nothing.
  struct Pending {
    double due;
    std::uint64_t seq;
    std::weak_ptr<Banner> banner;
    std::weak_ptr<Interstitial> interstitial;
  };
  // A priority_queue puts its greatest element on top, so "later" has to count as greater for the
  // earliest fill to come out first. Equal due times fall back to seq: of two loads due at 1.5,
  // the one numbered 1 fills before number 2.
  struct Later {
    bool operator()(const Pending& a, const Pending& b) const {
      return a.due != b.due ? a.due > b.due : a.seq > b.seq;
    }
  };
  std::priority_queue<Pending, std::vector<Pending>, Later> pending;
  std::uint64_t seq = 0;

  std::weak_ptr<Banner> banner;
  std::weak_ptr<Interstitial> latest;
  // The only strong reference to an ad in here: a shown interstitial stays alive until closed,
  // even if the game drops its handle.
  std::shared_ptr<Interstitial> showing;
  double closeDue = 0;
  int creatives = 0;

  int interstitialsCreated = 0, interstitialLoads = 0, interstitialShows = 0;
  int bannersCreated = 0, bannerLoads = 0;

  // Call with m held, as both load() methods do; it reads now and advances seq.
  void schedule(std::weak_ptr<Banner> b, std::weak_ptr<Interstitial> i) {
    pending.push({now + options.fillDelaySeconds, ++seq, std::move(b), std::move(i)});
  }
};

class TestAds::Banner : public BannerAd {
 public:
  Banner(std::shared_ptr<Shared> s, std::string unit) : shared_(std::move(s)), unit_(std::move(unit)) {}

  void load(const AdRequest&) override {
    std::lock_guard lock(shared_->m);
    ++shared_->bannerLoads;
    // The request is already counted, even if ignored here. A banner that is loading or loaded
    // queues nothing more, so it has at most one pending fill.
    if (!shared_->options.fill || loaded_ || loading_) return;
    loading_ = true;
    shared_->schedule(self_, {});
  }
  void show() override {
    std::lock_guard lock(shared_->m);
    // May come before the fill: the wish is remembered, and visible() turns true once the creative
    // arrives.
    shown_ = true;
  }
  void hide() override {
    std::lock_guard lock(shared_->m);
    shown_ = false;
  }

  // Under Shared::m.
  void fill() {
    loading_ = false;
    loaded_ = true;
  }
  bool visible() const { return shown_ && loaded_; }
  const std::string& unit() const { return unit_; }
  // Weak, because a strong pointer to itself would keep the banner alive forever.
  std::weak_ptr<Banner> self_;

 private:
  std::shared_ptr<Shared> shared_;
  std::string unit_;
  bool loaded_ = false, loading_ = false, shown_ = false;
};

class TestAds::Interstitial : public InterstitialAd, public std::enable_shared_from_this<Interstitial> {
 public:
  Interstitial(std::shared_ptr<Shared> s, std::string unit) : shared_(std::move(s)), unit_(std::move(unit)) {}

  void onClosed(ClosedHandler handler) override {
    std::lock_guard lock(handlersMutex_);
    handlers_.push_back(std::move(handler));
  }
  void load(const AdRequest&) override {
    std::lock_guard lock(shared_->m);
    ++shared_->interstitialLoads;
    if (!shared_->options.fill || loaded_.load() || loading_) return;
    loading_ = true;
    shared_->schedule({}, weak_from_this());
  }
  // Reads the atomic without taking m, so polling it never waits for the provider.
  bool isLoaded() const override { return loaded_.load(std::memory_order_acquire); }
  void show() override {
    std::lock_guard lock(shared_->m);
    // Showing an unfilled interstitial does nothing and isn't counted as a show.
    if (!loaded_.load()) return;
    loaded_.store(false, std::memory_order_release);  // a creative shows once
    ++shared_->interstitialShows;
    shared_->showing = shared_from_this();
    // Measured on the provider's clock. With closeAfterSeconds 0 the due time is now, which the
    // next advance() already meets.
    shared_->closeDue = shared_->now + shared_->options.closeAfterSeconds;
  }

  // Under Shared::m.
  void fill() {
    loading_ = false;
    // The counter is shared by all interstitials and goes up per fill, not per load: 0, 1, 2, 3
    // give creatives 1, 2, 3 and 1 again.
    creative_ = "test-interstitial-" + std::to_string(shared_->creatives++ % 3 + 1);
    loaded_.store(true, std::memory_order_release);
  }
  const std::string& creative() const { return creative_; }
  const std::string& unit() const { return unit_; }

  /// Runs the handlers on the calling thread; returns how many ran.
  std::size_t fireClosed() {
    std::vector<ClosedHandler> handlers;
    {
      std::lock_guard lock(handlersMutex_);
      // Handlers run from a copy with the mutex released, so one may call onClosed() on this same
      // ad without deadlocking. A handler added that way first runs at the next close.
      handlers = handlers_;
    }
    for (auto& h : handlers) h(*this, AdEventArgs{});
    return handlers.size();
  }

 private:
  std::shared_ptr<Shared> shared_;
  std::string unit_;
  std::atomic<bool> loaded_{false};
  bool loading_ = false;
  std::string creative_;
  std::mutex handlersMutex_;
  std::vector<ClosedHandler> handlers_;
};

TestAds::TestAds(TestAdsOptions options) : options_(options), shared_(std::make_shared<Shared>()) {
  shared_->options = options;
  // Without a thread, jobs stay in jobs_ until runDelivered() takes them.
  if (!options_.deliveryThread) return;
  thread_ = std::thread([this] { deliveryLoop(); });
  deliveryThread_ = thread_.get_id();
}

TestAds::~TestAds() { stop(); }

std::shared_ptr<BannerAd> TestAds::createBanner(const std::string& unitId, AdSize, AdPosition) {
  auto b = std::make_shared<Banner>(shared_, unitId);
  b->self_ = b;
  std::lock_guard lock(shared_->m);
  ++shared_->bannersCreated;
  // The view follows only the banner created last, and only while the game holds it.
  shared_->banner = b;
  return b;
}

std::shared_ptr<InterstitialAd> TestAds::createInterstitial(const std::string& unitId) {
  auto i = std::make_shared<Interstitial>(shared_, unitId);
  std::lock_guard lock(shared_->m);
  ++shared_->interstitialsCreated;
  shared_->latest = i;
  return i;
}

void TestAds::advance(double seconds) {
  // Runs before the clock moves and before new closes are queued, so a close found below waits for
  // the following advance().
  if (!options_.deliveryThread) runDelivered();
  std::shared_ptr<Interstitial> closing;
  {
    std::lock_guard lock(shared_->m);
    Shared& s = *shared_;
    s.now += std::max(0.0, seconds);
    while (!s.pending.empty() && s.pending.top().due <= s.now + kDueEpsilon) {
      Shared::Pending p = s.pending.top();
      s.pending.pop();
      if (auto b = p.banner.lock()) b->fill();
      if (auto i = p.interstitial.lock()) i->fill();
    }
    // Moving the pointer out under the lock leaves showing null, so a close by the player and a
    // timed one can't both notify for the same show.
    if (s.options.autoClose && s.showing && s.closeDue <= s.now + kDueEpsilon) closing = std::move(s.showing);
  }
  // Outside m on purpose: a handler that loads the next ad locks m, and waiting for it here with m
  // held would deadlock.
  if (closing) deliver([closing] { closing->fireClosed(); }, options_.waitForDelivery);
}

void TestAds::closeInterstitial() {
  std::shared_ptr<Interstitial> closing;
  {
    std::lock_guard lock(shared_->m);
    closing = std::move(shared_->showing);
  }
  if (closing) deliver([closing] { closing->fireClosed(); }, options_.waitForDelivery);
}

bool TestAds::closeButtonHit(float fx, float fy) const {
  TestAdsView v = view();
  return v.interstitialVisible && v.closeButton.contains(fx, fy);
}

WindowRect TestAdsView::closeButtonFor(int width, int height, float pixelsPerDp) {
  const float w = float(std::max(width, 1)), h = float(std::max(height, 1));
  // The larger of the two sizes wins, capped at the shorter side so the square still fits. For
  // 1280 x 768 at 1 pixel per dp, 0.13 * 768 = 99.84 beats 56; the margin is 24.96, giving x =
  // 0.9025, y = 0.0325, w = 0.078 and h = 0.13.
  const float side = std::min(std::max(kCloseDp * std::max(pixelsPerDp, 0.1f), 0.13f * std::min(w, h)), std::min(w, h));
  // Shrinks to 0 as the button nears the shorter side: a 50 x 50 window gets a side of 50 and no
  // margin.
  const float margin = std::min(0.25f * side, 0.5f * (std::min(w, h) - side));
  return {(w - side - margin) / w, margin / h, side / w, side / h};
}

void TestAds::setWindow(int width, int height, float pixelsPerDp) {
  // At least 1, since takeInput() divides by both sizes.
  windowWidth_ = std::max(width, 1);
  windowHeight_ = std::max(height, 1);
  pixelsPerDp_ = pixelsPerDp;
}

void TestAds::takeInput(const InputEvent& e) {
  if (e.kind == InputEvent::Kind::BackKey ||
      (e.kind == InputEvent::Kind::PointerDown && closeButtonHit(e.x / float(windowWidth_), e.y / float(windowHeight_))))
    closeInterstitial();
}

TestAdsView TestAds::view() const {
  TestAdsView v;
  if (!options_.creativesUrl.empty()) {
    v.bannerImageUrl = options_.creativesUrl + "banner.png";
    v.interstitialImageUrl = options_.creativesUrl + "interstitial.png";
  }
  // Uses only frame-thread fields, so it needs no lock; the ad state below does.
  v.closeButton = TestAdsView::closeButtonFor(windowWidth_, windowHeight_, pixelsPerDp_);
  std::lock_guard lock(shared_->m);
  if (auto b = shared_->banner.lock()) {
    v.bannerVisible = b->visible();
    v.bannerUnit = b->unit();
    v.bannerCreative = "test-banner";
  }
  if (shared_->showing) {
    v.interstitialVisible = true;
    v.interstitialCreative = shared_->showing->creative();
    v.interstitialUnit = shared_->showing->unit();
  }
  return v;
}

void TestAds::fillPendingNow() {
  std::lock_guard lock(shared_->m);
  // Ignores due times and leaves the clock where it is; fills still happen in due order.
  while (!shared_->pending.empty()) {
    Shared::Pending p = shared_->pending.top();
    shared_->pending.pop();
    if (auto b = p.banner.lock()) b->fill();
    if (auto i = p.interstitial.lock()) i->fill();
  }
}

bool TestAds::notifyClosedHere() {
  std::shared_ptr<Interstitial> latest;
  {
    std::lock_guard lock(shared_->m);
    latest = shared_->latest.lock();
  }
  // Runs after m is released, and leaves showing alone, so a visible interstitial stays up.
  return latest && latest->fireClosed() > 0;
}

int TestAds::interstitialsCreated() const {
  std::lock_guard lock(shared_->m);
  return shared_->interstitialsCreated;
}
int TestAds::interstitialLoads() const {
  std::lock_guard lock(shared_->m);
  return shared_->interstitialLoads;
}
int TestAds::interstitialShows() const {
  std::lock_guard lock(shared_->m);
  return shared_->interstitialShows;
}
int TestAds::bannersCreated() const {
  std::lock_guard lock(shared_->m);
  return shared_->bannersCreated;
}
int TestAds::bannerLoads() const {
  std::lock_guard lock(shared_->m);
  return shared_->bannerLoads;
}
double TestAds::now() const {
  std::lock_guard lock(shared_->m);
  return shared_->now;
}

// ---- Delivery thread ----

void TestAds::deliver(std::function<void()> job, bool wait) {
  std::unique_lock lock(jobsMutex_);
  if (stopping_) return;
  jobs_.push_back(std::move(job));
  // Jobs run in queue order, so the count of finished jobs reaching this ticket means this job has
  // run. With one job still ahead, ticket 2 waits for jobsDone_ to reach 2.
  std::uint64_t ticket = ++jobsQueued_;
  if (!options_.deliveryThread) return;  // the next advance() delivers it
  jobsCv_.notify_all();
  // A handler that closes again from the delivery thread must not wait for itself.
  if (!wait || std::this_thread::get_id() == deliveryThread_) return;
  // Stopping also ends the wait, because the loop then leaves queued jobs unrun.
  jobsCv_.wait(lock, [&] { return jobsDone_ >= ticket || stopping_; });
}

void TestAds::deliveryLoop() {
  std::unique_lock lock(jobsMutex_);
  while (true) {
    jobsCv_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
    if (stopping_) return;
    std::function<void()> job = std::move(jobs_.front());
    jobs_.pop_front();
    // The job must run unlocked: a handler that closes another interstitial comes back into
    // deliver(), which takes this mutex.
    lock.unlock();
    try {
      job();
    } catch (const std::exception& e) {
      logEngine(std::string("test ads: a closed handler failed: ") + e.what());
    }
    lock.lock();
    // Failed jobs count too; otherwise a caller waiting on the ticket would hang until stop().
    ++jobsDone_;
    jobsCv_.notify_all();
  }
}

void TestAds::runDelivered() {
  std::deque<std::function<void()>> due;
  {
    std::lock_guard lock(jobsMutex_);
    if (stopping_) return;
    // Takes the whole batch at once, so a close queued by one of these handlers lands in the
    // emptied queue and runs at the next advance().
    due.swap(jobs_);
  }
  for (auto& job : due) {
    try {
      job();
    } catch (const std::exception& e) {
      logEngine(std::string("test ads: a closed handler failed: ") + e.what());
    }
  }
  std::lock_guard lock(jobsMutex_);
  jobsDone_ += due.size();
}

void TestAds::stop() {
  {
    std::lock_guard lock(jobsMutex_);
    if (stopping_) return;
    stopping_ = true;
    // Wakes both the idle loop and a caller waiting in deliver().
    jobsCv_.notify_all();
  }
  // Joined without jobsMutex_, which the loop needs to finish its current job and see stopping_.
  // When a handler calls stop(), the join is skipped, as a thread can't join itself.
  if (thread_.joinable() && std::this_thread::get_id() != deliveryThread_) thread_.join();
  // A shown interstitial refers back to the shared state: let both go with the provider.
  std::lock_guard lock(shared_->m);
  shared_->showing.reset();
}

}  // namespace engine::test_ads
