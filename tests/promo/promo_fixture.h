#pragma once
// Shared pieces of the promotion tests: a loopback server with fixed routes and request
// counts, four-colour promotion pictures, and the scene that holds the service object.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "game/behaviours.h"
#include "support/png_bytes.h"
#include "engine/assets.h"
#include "promo/app_in_app_getter.h"
#include "support/loopback_server.h"
#include "support/net_world.h"

namespace promotest {

struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 0;
  bool operator==(const Rgba& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};
inline std::ostream& operator<<(std::ostream& os, const Rgba& c) {
  return os << "rgba(" << int(c.r) << "," << int(c.g) << "," << int(c.b) << "," << int(c.a) << ")";
}

// The quarters of a test picture, by where they sit on screen.
inline const Rgba kUpperLeft{255, 0, 0, 255}, kUpperRight{0, 255, 0, 255}, kLowerLeft{0, 0, 255, 255},
    kLowerRight{255, 255, 0, 255};

/// A w x h PNG whose four quarters have the colours above (rows top first).
inline std::string quarterPng(int w = 64, int h = 32) {
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      bool top = y < h / 2, left = x < w / 2;
      const Rgba& c = top ? (left ? kUpperLeft : kUpperRight) : (left ? kLowerLeft : kLowerRight);
      std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * w + x) * 4];
      p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
    }
  return netfixture::encodePng(w, h, rgba);
}

/// The colour at the centre of a picture's region (regions have their origin at the lower left).
inline Rgba centreColour(const engine::Sprite& s) {
  if (!s.runtime) return {};
  const auto& img = *s.runtime;
  int x = s.region.x + s.region.w / 2;
  int yFromBottom = s.region.y + s.region.h / 2;
  int row = img.height - 1 - yFromBottom;
  const std::uint8_t* p = &img.rgba[(static_cast<std::size_t>(row) * img.width + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

/// A loopback server with fixed answers; "{{BASE}}" in a body becomes the server's address.
/// Set routes before start(); the request records are thread-safe.
class PromoServer {
 public:
  struct Answer {
    int status = 200;
    std::string body;
    std::string type = "text/plain";
  };

  explicit PromoServer(bool https = false) : server_(https) {}

  void route(const std::string& path, std::string body, std::string type = "text/plain", int status = 200) {
    answers_[path] = {status, std::move(body), std::move(type)};
  }
  void picture(const std::string& path, std::string png) { route(path, std::move(png), "image/png"); }
  httplib::Server& raw() { return server_.server(); }

  void start() {
    for (auto& [path, answer] : answers_) {
      Answer a = answer;
      std::string p = path;
      server_.get(p, [this, a, p](const httplib::Request& req, httplib::Response& res) {
        {
          std::lock_guard lock(mutex_);
          targets_[p].push_back(req.target);
        }
        res.status = a.status;
        std::string body = a.body;
        for (std::size_t at; (at = body.find("{{BASE}}")) != std::string::npos;) body.replace(at, 8, server_.url(""));
        res.set_content(body, a.type.c_str());
      });
    }
    server_.start();
  }

  std::string url(const std::string& path) const { return server_.url(path); }
  /// Requests to `path` so far.
  int hits(const std::string& path) { return static_cast<int>(targets(path).size()); }
  /// The request targets (path and query) that reached `path`.
  std::vector<std::string> targets(const std::string& path) {
    std::lock_guard lock(mutex_);
    return targets_[path];
  }
  testsupport::LoopbackServer& server() { return server_; }

 private:
  std::map<std::string, Answer> answers_;
  std::mutex mutex_;
  std::map<std::string, std::vector<std::string>> targets_;
  // Declared last, so it goes first: its destructor stops the server and waits for the
  // handlers, which record into the members above until then.
  testsupport::LoopbackServer server_;
};

/// A scene with the main camera and the service object, plus `extra` objects (JSON, with a
/// leading comma when not empty).
inline std::string serviceScene(const std::string& extra = "") {
  return R"({"objects": [
    {"name": "Main Camera", "position": [0, 0, -10], "components": [{"type": "Camera", "halfHeight": 5, "aspect": 1.6666666}]},
    {"prefab": "prefabs/load-ads-app.json"})" +
         extra + "]}";
}

/// Points the deployment's promotion addresses at `server` (paths "/start", "/end", "/zoneb",
/// "/probe"); call before the scene loads.
inline void pointAt(testsupport::NetWorld& w, PromoServer& server) {
  w.deployment.set("startLineUrl", server.url("/start"));
  w.deployment.set("endLineUrl", server.url("/end"));
  w.deployment.set("zoneBUrl", server.url("/zoneb"));
  w.deployment.set("probeUrl", server.url("/probe"));
}

/// A behaviour's field as the dump shows it (private state included).
inline engine::json stateOf(const engine::Behaviour& b, const char* field) {
  const engine::FieldSpec* f = b.type()->field(field);
  if (!f) {
    ADD_FAILURE() << "no field " << field;
    return nullptr;
  }
  return f->dump(b);
}

/// A listening socket on 127.0.0.1 that never accepts: connections complete in the kernel's
/// queue and then nothing ever answers.
class SilentListener {
 public:
  SilentListener() {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    listen(fd_, 128);
    socklen_t len = sizeof addr;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
  }
  ~SilentListener() { close(fd_); }
  SilentListener(const SilentListener&) = delete;
  SilentListener& operator=(const SilentListener&) = delete;
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

/// A class-wide value of `values` as the dump shows it ("AppInAppGetter.CountGameIDPush_ZoneAC").
inline engine::json classValue(engine::ClassValues& values, const std::string& name) {
  for (const auto& v : game::behaviours().classValues())
    if (v.name == name) return v.get(values);
  ADD_FAILURE() << "no class value " << name;
  return nullptr;
}

}  // namespace promotest
