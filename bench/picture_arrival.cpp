// The frames while a promotion picture arrives: the game's LoadXmlImage downloads the
// benchmarks' 1024x1024 PNG (bench/promo_png.h) from a loopback server, and every frame from
// the request until the picture has been on screen for a few frames is timed on the frame
// thread: the game's work (the world's step, which polls the downloads and runs the
// continuation, and the draw list), then the painter's draw into a small software target (its
// first draw of the picture makes the texture: 4 MB of pixels). Frames are paced at 60 per
// second, as in the window, so the decode overlaps frames as it does in play.
//
// The server sends the picture at 100 Mbit/s, and then all at once; each is run with the
// decode on the worker pool (the game) and decoded inside the frame (Downloads without a pool,
// as before the pool existed). Each frame is timed by the wall clock and by the frame
// thread's own CPU time (on a busy machine the scheduler's pauses show in the wall figures
// only).
//
//   bench_picture_arrival [--arrivals N]
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "backend/desktop/curl_downloads.h"
#include "backend/desktop/worker_pool.h"
#include "backend/sdl/frame_painter.h"
#include "backend/sdl/image_decode.h"
#include "game/behaviours.h"
#include "engine/content.h"
#include "engine/downloads.h"
#include "engine/log.h"
#include "engine/world.h"
#include "promo/load_xml_image.h"
#include "promo_png.h"
#include "summary.h"

namespace {

using Clock = std::chrono::steady_clock;

/// The calling thread's CPU time, in ms.
double threadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

/// Answers every request on 127.0.0.1 with `body` as image/png, one connection at a time:
/// `pieceBytes` every `pieceGap` (a network of that speed), or all at once when pieceBytes is 0.
class PictureServer {
 public:
  PictureServer(std::string body, std::size_t pieceBytes, std::chrono::microseconds pieceGap)
      : body_(std::move(body)), piece_(pieceBytes), gap_(pieceGap) {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(listener_, 8);
    socklen_t len = sizeof a;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { run(); });
  }
  ~PictureServer() {
    stop_ = true;
    thread_.join();
    close(listener_);
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/promo.png"; }

 private:
  void run() {
    while (!stop_) {
      pollfd p{listener_, POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) continue;
      const int c = accept(listener_, nullptr, nullptr);
      if (c < 0) continue;
      char request[4096];
      std::string seen;
      while (seen.find("\r\n\r\n") == std::string::npos) {
        const ssize_t n = read(c, request, sizeof request);
        if (n <= 0) break;
        seen.append(request, static_cast<std::size_t>(n));
      }
      const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nConnection: close\r\nContent-Length: " +
                               std::to_string(body_.size()) + "\r\n\r\n";
      const std::string answer = head + body_;
      auto next = Clock::now();
      for (std::size_t done = 0; done < answer.size() && !stop_;) {
        const std::size_t want = piece_ > 0 ? std::min(piece_, answer.size() - done) : answer.size() - done;
        for (std::size_t sent = 0; sent < want;) {
          const ssize_t w = write(c, answer.data() + done + sent, want - sent);
          if (w <= 0) {
            done = answer.size();
            break;
          }
          sent += static_cast<std::size_t>(w);
        }
        done += want;
        if (piece_ > 0) {
          next += gap_;
          std::this_thread::sleep_until(next);
        }
      }
      close(c);
    }
  }
  std::string body_;
  std::size_t piece_;
  std::chrono::microseconds gap_;
  int listener_ = -1;
  int port_ = 0;
  std::thread thread_;
  std::atomic<bool> stop_{false};
};

/// Per part of the frame (the game's work: world step and draw list; the painter's draw), in
/// ms: each arrival's slowest frame by the wall clock, and the slowest by the thread's CPU time.
struct Part {
  std::vector<double> slowestPerArrival;
  double slowestCpu = 0;
  double arrivalSlowest = 0;  // of the arrival being measured
  void add(double wallMs, double cpuMs) {
    arrivalSlowest = std::max(arrivalSlowest, wallMs);
    slowestCpu = std::max(slowestCpu, cpuMs);
  }
  void endArrival() {
    slowestPerArrival.push_back(arrivalSlowest);
    arrivalSlowest = 0;
  }
  double slowest() const { return *std::max_element(slowestPerArrival.begin(), slowestPerArrival.end()); }
  double medianOfSlowest() const {
    std::vector<double> v = slowestPerArrival;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  }
};

struct Figures {
  Part game, paint;
  std::vector<double> frames;  // ms: every whole frame, wall clock
  double medianFrame() const {
    std::vector<double> v = frames;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  }
};

const char* kScene = R"({"objects": [
  {"name": "Main Camera", "position": [0, 0, -10], "components": [{"type": "Camera", "halfHeight": 5, "aspect": 1.6666666}]},
  {"name": "LoadAdsApp", "components": [{"type": "LoadXmlImage"}]},
  {"name": "Popup", "components": [{"type": "Sprite"}]}
]})";

Figures measure(bool onWorkers, int arrivals, const std::string& url) {
  engine::desktop::WorkerPool workers(2, engine::sdl::releaseDecoderThreadState);
  engine::DownloadLimits limits;
  limits.allowHttp = true;
  engine::desktop::CurlDownloads downloads(limits, onWorkers ? &workers : nullptr);
  engine::Content content(LD_CONTENT_DIR);
  engine::Services services;
  services.downloads = &downloads;
  engine::World world(game::behaviours(), content, services);
  world.loadSceneText("PictureArrival", kScene);
  auto& xml = *world.findPath("LoadAdsApp")->find<game::LoadXmlImage>();
  auto& popup = *world.findPath("Popup")->find<engine::SpriteDrawing>();

  SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 320, 192, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
  engine::DrawList list;
  const engine::sdl::ImageLookup lookup = [&](std::uint64_t id) { return world.runtimeImage(id); };

  Figures f;
  for (int a = 0; a < arrivals; ++a) {
    engine::sdl::FramePainter painter(renderer, LD_CONTENT_DIR, "");  // no texture of the picture yet
    xml.firstPicture = {};
    popup.sprite = {};
    xml.ParseDataServer(url, "com.kitestudio.puddlepip");
    int shownFor = 0;
    auto next = Clock::now();
    for (int frame = 0; frame < 600 && shownFor < 5; ++frame) {
      const auto t0 = Clock::now();
      const double cpu0 = threadCpuMs();
      world.step(1.0f / 60.0f);
      if (!xml.firstPicture.empty() && popup.sprite.empty()) popup.sprite = xml.firstPicture;  // as the popup shows it
      world.drawList(list);
      const auto t1 = Clock::now();
      const double cpu1 = threadCpuMs();
      painter.draw(list, lookup, 320, 192);
      const auto t2 = Clock::now();
      const double cpu2 = threadCpuMs();
      f.game.add(std::chrono::duration<double, std::milli>(t1 - t0).count(), cpu1 - cpu0);
      f.paint.add(std::chrono::duration<double, std::milli>(t2 - t1).count(), cpu2 - cpu1);
      f.frames.push_back(std::chrono::duration<double, std::milli>(t2 - t0).count());
      if (!popup.sprite.empty()) ++shownFor;
      next += std::chrono::microseconds(16667);
      std::this_thread::sleep_until(next);
    }
    if (shownFor == 0) std::fprintf(stderr, "arrival %d: the picture never arrived\n", a);
    f.game.endArrival();
    f.paint.endArrival();
  }
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(target);
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  int arrivals = 30;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--arrivals") == 0) arrivals = std::max(1, std::atoi(argv[i + 1]));
  engine::configureLog({.toStderr = false});
  const std::string png = bench::promotionPng();
  std::printf("picture: 1024x1024 PNG, %.0f kB; %d arrivals each, frames paced at 60 per second\n\n", png.size() / 1024.0,
              arrivals);
  std::printf("| served | decode | game work, slowest frame (wall / CPU) | game work, median of each arrival's slowest | "
              "painter, slowest draw (wall / CPU) | median whole frame |\n| --- | --- | --- | --- | --- | --- |\n");
  const std::string cmd = "build-release/bin/bench_picture_arrival";
  // 64 KiB every 5 ms is 100 Mbit/s, a fast home network; "at once" is loopback at full speed,
  // where the kernel's work of taking in the burst lands on the reading thread as well.
  for (bool paced : {true, false}) {
    PictureServer server(png, paced ? 64 * 1024 : 0, std::chrono::microseconds(5000));
    const char* served = paced ? "at 100 Mbit/s" : "all at once";
    for (bool onWorkers : {true, false}) {
      const Figures f = measure(onWorkers, arrivals, server.url());
      const char* where = onWorkers ? "on the workers" : "in the frame";
      std::printf("| %s | %s | %.2f / %.2f ms | %.2f ms | %.2f / %.2f ms | %.3f ms |\n", served, where, f.game.slowest(),
                  f.game.slowestCpu, f.game.medianOfSlowest(), f.paint.slowest(), f.paint.slowestCpu, f.medianFrame());
      bench::row(std::string("slowest frame (world step + draw list) while a 1024x1024 promotion picture arrives ") +
                     served + ", decode " + where,
                 onWorkers && paced ? "< 2 ms" : "-",
                 bench::fixed(f.game.slowest(), 2) + " ms (CPU " + bench::fixed(f.game.slowestCpu, 2) +
                     " ms; median of each arrival's slowest " + bench::fixed(f.game.medianOfSlowest(), 2) + " ms)",
                 cmd);
    }
  }
  return 0;
}
