// The promotion path's costs: decoding a downloaded 1024x1024 picture (a generated PNG with
// the detail of a drawn picture, so it compresses like one), the picture and its four quarter
// regions as the game makes them, and the first upload as a texture; then the bytes one
// connectivity probe sends and receives, counted by a loopback relay between
// engine::Downloads and the sample server (build-release/bin/promo-server, next to this
// program), over http and over https, on a new connection and on a reused one.
//
//   bench_promo_picture [Google Benchmark options] [--no-probe]
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <SDL2/SDL_image.h>
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "backend/sdl/frame_painter.h"
#include "engine/assets.h"
#include "engine/downloads.h"
#include "backend/desktop/curl_downloads.h"
#include "backend/sdl/image_decode.h"
#include "engine/log.h"
#include "promo/runtime_picture.h"
#include "promo_png.h"
#include "summary.h"

namespace fs = std::filesystem;

namespace {

// Made on the first call and kept for the whole run, so the benchmarks share the same bytes.
const std::string& picture() {
  static const std::string bytes = bench::promotionPng();
  return bytes;
}

// The image goes out of scope at the end of each iteration, so its release is timed along with the
// decode.
void BM_Decode1024(benchmark::State& state) {
  std::string error;
  for (auto _ : state) {
    auto image = engine::sdl::decodeImage(picture(), 4096, &error);
    if (!image) state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(image);
  }
  state.counters["png_kB"] = picture().size() / 1024.0;
}
BENCHMARK(BM_Decode1024)->Unit(benchmark::kMillisecond);

// What the continuation does with a downloaded picture: the whole picture and its four
// quarter regions, drawn from the decoded pixels as they are (no copy).
void BM_PictureAndQuarters(benchmark::State& state) {
  // Decoded ahead of the loop, so the timing covers only the five sprites and the working out of
  // the quarter regions.
  std::shared_ptr<const engine::RuntimeImage> runtime = engine::sdl::decodeImage(picture(), 4096, nullptr);
  for (auto _ : state) {
    engine::Sprite whole = engine::Sprite::fromImage(runtime);
    const int w = runtime->width, h = runtime->height;
    engine::Sprite quarters[4] = {engine::Sprite::fromImage(runtime, game::upperLeftQuarter(w, h)),
                                  engine::Sprite::fromImage(runtime, game::upperRightQuarter(w, h)),
                                  engine::Sprite::fromImage(runtime, game::lowerLeftQuarter(w, h)),
                                  engine::Sprite::fromImage(runtime, game::lowerRightQuarter(w, h))};
    benchmark::DoNotOptimize(whole);
    benchmark::DoNotOptimize(quarters);
  }
}
BENCHMARK(BM_PictureAndQuarters)->Unit(benchmark::kMicrosecond);

// One quarter sprite per iteration, including the computation of its region; the decode stays
// outside the loop.
void BM_QuartersOnly(benchmark::State& state) {
  std::shared_ptr<const engine::RuntimeImage> runtime = engine::sdl::decodeImage(picture(), 4096, nullptr);
  const int w = runtime->width, h = runtime->height;
  for (auto _ : state) {
    engine::Sprite q = engine::Sprite::fromImage(runtime, game::upperLeftQuarter(w, h));
    benchmark::DoNotOptimize(q);
  }
}
BENCHMARK(BM_QuartersOnly)->Unit(benchmark::kNanosecond);

// The painter's first draw of the picture: its texture is made from the pixels (software
// renderer), then the quad is drawn; a fresh painter each time.
void BM_FirstDrawAsTexture(benchmark::State& state) {
  std::shared_ptr<engine::RuntimeImage> runtime = engine::sdl::decodeImage(picture(), 4096, nullptr);
  // The draw item carries only this number. The painter reaches the pixels through the lookup
  // below, which returns this one picture whatever id it is asked for.
  runtime->id = engine::newRuntimeImageId();
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 1280, 768, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
  engine::DrawList list;
  engine::DrawItem item;
  item.sprite.image.runtimeImage = runtime->id;
  item.sprite.image.imageWidth = runtime->width;
  item.sprite.image.imageHeight = runtime->height;
  item.sprite.region = {0, 0, runtime->width, runtime->height};
  item.sprite.size = {4, 4};
  list.items.push_back(item);
  const engine::sdl::ImageLookup lookup = [&](std::uint64_t) { return runtime.get(); };
  for (auto _ : state) {
    // A painter kept across iterations could reuse its texture, and only the first pass would
    // measure the upload. Building and destroying the painter is therefore part of the time.
    engine::sdl::FramePainter painter(renderer, "", "");
    painter.draw(list, lookup, 1280, 768);
  }
  // The software renderer draws into the surface, so it has to go first.
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(surface);
}
BENCHMARK(BM_FirstDrawAsTexture)->Unit(benchmark::kMillisecond);

// ---- Probe bytes ---------------------------------------------------------------------------

/// A loopback TCP relay that counts the bytes each way.
class Relay {
 public:
  explicit Relay(int targetPort) : target_(targetPort) {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // sin_port is still zero here, which lets the system pick a free port; getsockname then tells
    // which one it was.
    bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(listener_, 8);
    socklen_t len = sizeof a;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    // Started in the body, not in the initialiser list: stop_ and the counters are declared after
    // thread_ and would not be initialised yet when run() reads them. The listener is also ready
    // by now.
    thread_ = std::thread([this] { run(); });
  }
  ~Relay() {
    // An idle run() sees the flag within one 50 ms poll timeout. The join must come before the
    // close, or the loop could go on polling a descriptor that is no longer the listener.
    stop_ = true;
    thread_.join();
    close(listener_);
  }
  int port() const { return port_; }
  std::size_t up() const { return up_; }
  std::size_t down() const { return down_; }
  int connections() const { return connections_; }

 private:
  // One thread serves all the connections: it waits on the listener and on both ends of every
  // link, and passes on what arrives. The links belong to this thread alone, so they need no lock.
  void run() {
    std::vector<std::pair<int, int>> links;  // client, server
    char buf[65536];
    while (!stop_) {
      // Rebuilt on every turn, with the listener at index 0 and then two entries per link: link 0
      // has its client at 1 and its server at 2, link 1 has 3 and 4.
      std::vector<pollfd> fds{{listener_, POLLIN, 0}};
      for (auto [c, s] : links) {
        fds.push_back({c, POLLIN, 0});
        fds.push_back({s, POLLIN, 0});
      }
      // A timeout or an interrupted poll just starts another turn, which checks stop_ again.
      if (poll(fds.data(), fds.size(), 50) <= 0) continue;
      if (fds[0].revents & POLLIN) {
        int c = accept(listener_, nullptr, nullptr);
        int s = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<uint16_t>(target_));
        // A connection counts only once the server side is reached. If that fails, the client's
        // socket is closed too, so it is not left waiting on a link that leads nowhere.
        if (connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
          links.push_back({c, s});
          ++connections_;
        } else {
          close(c);
          close(s);
        }
      }
      for (std::size_t i = 0; i < links.size();) {
        bool closed = false;
        for (int side = 0; side < 2 && !closed; ++side) {
          const pollfd& p = fds[1 + 2 * i + side];
          // poll reports hang-ups and errors without being asked for them. They go through read()
          // as well, which delivers bytes still queued before it reports the end.
          if (!(p.revents & (POLLIN | POLLHUP | POLLERR))) continue;
          const int from = side == 0 ? links[i].first : links[i].second;
          const int to = side == 0 ? links[i].second : links[i].first;
          const ssize_t n = read(from, buf, sizeof buf);
          // The end of either side closes the whole link; a half-closed connection is not kept up.
          if (n <= 0) {
            closed = true;
            break;
          }
          (side == 0 ? up_ : down_) += static_cast<std::size_t>(n);
          // write() may take only a part: if it accepts 2000 of 3000 bytes, the next call starts
          // at offset 2000.
          for (ssize_t done = 0; done < n;) {
            const ssize_t w = write(to, buf + done, static_cast<std::size_t>(n - done));
            if (w <= 0) break;
            done += w;
          }
        }
        if (closed) {
          close(links[i].first);
          close(links[i].second);
          links.erase(links.begin() + static_cast<std::ptrdiff_t>(i));
          fds.clear();  // indices shifted: take up again on the next poll
          break;
        }
        ++i;
      }
    }
    // Links still open when the relay is stopped.
    for (auto [c, s] : links) {
      close(c);
      close(s);
    }
  }
  int target_;
  int listener_ = -1;
  int port_ = 0;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  // Written by the relay thread and read by the measuring one, hence atomic. up_ counts client to
  // server, down_ the other way.
  std::atomic<std::size_t> up_{0}, down_{0};
  std::atomic<int> connections_{0};
};

/// The sample server as a child process; port 0 when it did not start.
struct Server {
  pid_t pid = -1;
  int port = 0;
  Server(const std::string& exe, bool https, const std::string& dir) {
    // Both schemes share one directory, so each needs its own file; otherwise the port left by the
    // http server would be read as that of the https one.
    const std::string portFile = dir + (https ? "/https.port" : "/http.port");
    const std::string cert = dir + "/cert.pem";
    pid = fork();
    if (pid == 0) {
      std::vector<std::string> args = {exe, "--port-file", portFile};
      if (https) args.insert(args.end(), {"--https", "--cert-out", cert});
      // execv wants writable char pointers ending in a null. They point into args, which must not
      // change after this.
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(exe.c_str(), argv.data());
      // Reached only when execv fails. _exit leaves without running the exit handlers or flushing
      // the output buffers that the child copied from its parent.
      _exit(127);
    }
    // Waits up to 200 times 20 ms, about four seconds. While the file is absent or empty the read
    // leaves port at 0 and the loop goes on.
    for (int i = 0; i < 200 && port == 0; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      std::ifstream in(portFile);
      in >> port;
    }
  }
  ~Server() {
    // The test matters: a failed fork leaves -1, and kill(-1, ...) would signal every process this
    // user may signal. Waiting afterwards keeps the child from staying behind as a zombie.
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  }
};

struct ProbeBytes {
  std::size_t up = 0, down = 0;
  bool ok = false;
};

ProbeBytes probeOnce(engine::Downloads& downloads, Relay& relay, const std::string& url) {
  // The relay's counters run on over its whole life, so one probe is the difference between two
  // readings.
  const std::size_t up0 = relay.up(), down0 = relay.down();
  bool done = false, ok = false;
  downloads.getText(url, 1, [&](const engine::DownloadResult& r) {
    done = true;
    ok = r.ok;
  });
  // Without an answer after 500 polls the probe is given up and ok stays false.
  for (int i = 0; i < 500 && !done; ++i) downloads.poll(10);
  // The relay may still be passing the last bytes on.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  return {relay.up() - up0, relay.down() - down0, ok};
}

void measureProbes() {
  // Found through the program's own path, so the working directory does not matter.
  const std::string exe = (fs::read_symlink("/proc/self/exe").parent_path() / "promo-server").string();
  if (!fs::exists(exe)) {
    std::printf("no %s: probe bytes not measured\n", exe.c_str());
    return;
  }
  // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
  // string literal.
  char tmpl[] = "/tmp/ld-bench-probe-XXXXXX";
  const std::string dir = mkdtemp(tmpl);
  std::printf("\nprobe bytes (GET /probe through a counting relay)\n\n| scheme | probe | sent | received | ok |\n| --- | --- | --- | --- | --- |\n");
  for (bool https : {false, true}) {
    Server server(exe, https, dir);
    if (server.port == 0) {
      std::printf("| %s | the sample server did not start | | | |\n", https ? "https" : "http");
      continue;
    }
    // Server, relay and client are declared in the order they depend on each other, so each turn
    // ends by destroying the client first, then the relay, then the server.
    Relay relay(server.port);
    engine::DownloadLimits limits;
    // The server was told to write its certificate to this path; the client takes it as its CA
    // file.
    if (https) limits.caFile = dir + "/cert.pem";
    engine::desktop::CurlDownloads downloads(limits);
    const std::string url = std::string(https ? "https" : "http") + "://127.0.0.1:" + std::to_string(relay.port()) + "/probe";
    // The relay sees the raw stream, so over https a new connection's TLS handshake is counted
    // with the request. TCP and IP headers are not.
    const ProbeBytes first = probeOnce(downloads, relay, url);
    const ProbeBytes again = probeOnce(downloads, relay, url);
    const char* scheme = https ? "https" : "http";
    std::printf("| %s | first (new connection) | %zu | %zu | %s |\n", scheme, first.up, first.down, first.ok ? "yes" : "no");
    // The relay counts connections over both probes, so more than one means the second probe did
    // not reuse the first one's.
    std::printf("| %s | next (connection %s) | %zu | %zu | %s |\n", scheme,
                relay.connections() > 1 ? "new" : "reused", again.up, again.down, again.ok ? "yes" : "no");
    // The filter matches no benchmark name, so the printed command runs the probes alone.
    const std::string cmd = "build-release/bin/bench_promo_picture --benchmark_filter=NONE";
    bench::row(std::string("probe bytes, ") + scheme + ", first probe (sent / received)", "-",
               std::to_string(first.up) + " / " + std::to_string(first.down) + " B", cmd);
    bench::row(std::string("probe bytes, ") + scheme + ", later probe (sent / received)", "-",
               std::to_string(again.up) + " / " + std::to_string(again.down) + " B" +
                   (relay.connections() > 1 ? " (new connection)" : " (connection reused)"),
               cmd);
  }
  fs::remove_all(dir);
}

}  // namespace

int main(int argc, char** argv) {
  bool probe = true;
  // Read before benchmark::Initialize, which takes its own options out of argv and leaves this one
  // where it is.
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--no-probe") == 0) probe = false;
  engine::configureLog({.toStderr = false});
  IMG_Init(IMG_INIT_PNG);
  benchmark::Initialize(&argc, argv);
  bench::KeepingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const std::string cmd = "build-release/bin/bench_promo_picture";
  // A benchmark that the filter left out has no entry in kept, and its row is skipped. Times are
  // kept in nanoseconds: 12500000 prints as 12.50 ms.
  if (auto it = reporter.kept.find("BM_Decode1024"); it != reporter.kept.end())
    bench::row("decode of a 1024x1024 promotion PNG (" + bench::fixed(picture().size() / 1024.0, 0) + " kB)", "-",
               bench::fixed(it->second.realNs / 1e6, 2) + " ms", cmd + " --benchmark_filter=Decode");
  if (auto it = reporter.kept.find("BM_PictureAndQuarters"); it != reporter.kept.end())
    bench::row("the downloaded picture and its four quarter regions (no copy)", "-",
               bench::fixed(it->second.realNs / 1e3, 2) + " us", cmd + " --benchmark_filter=Quarters");
  if (auto it = reporter.kept.find("BM_FirstDrawAsTexture"); it != reporter.kept.end())
    bench::row("first draw of the picture (texture made, software renderer)", "-",
               bench::fixed(it->second.realNs / 1e6, 2) + " ms", cmd + " --benchmark_filter=FirstDraw");
  // Runs after the benchmarks, so the server process and the relay thread do not compete with them
  // for the processor.
  if (probe) measureProbes();
  benchmark::Shutdown();
  return 0;
}
