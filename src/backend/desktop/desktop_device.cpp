#include "backend/desktop/desktop_device.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include "backend/desktop/reachability.h"
#include "engine/link_policy.h"
#include "engine/log.h"

extern char** environ;

namespace engine::desktop {

DesktopDevice::DesktopDevice(bool reallyOpen, bool allowHttp, std::string storeWebDetailsUrl, std::string probeUrl)
    : reallyOpen_(reallyOpen), allowHttp_(allowHttp), storeWeb_(std::move(storeWebDetailsUrl)), probeUrl_(std::move(probeUrl)) {}

bool DesktopDevice::networkReachable() { return desktop::networkReachable(probeUrl_); }

bool DesktopDevice::marketHandlerRegistered() {
  if (marketHandler_ >= 0) return marketHandler_ == 1;
  marketHandler_ = 0;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return false;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&fa, fds[0]);
  posix_spawn_file_actions_addopen(&fa, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclosefrom_np(&fa, STDERR_FILENO + 1);
  const char* argv[] = {"xdg-mime", "query", "default", "x-scheme-handler/market", nullptr};
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, "xdg-mime", &fa, nullptr, const_cast<char**>(argv), environ);
  posix_spawn_file_actions_destroy(&fa);
  close(fds[1]);
  std::string out;
  if (rc == 0) {
    char buf[256];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0 && out.size() < 4096) out.append(buf, std::size_t(n));
    int status = 0;
    waitpid(pid, &status, 0);
  }
  close(fds[0]);
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  marketHandler_ = out.empty() ? 0 : 1;
  return marketHandler_ == 1;
}

bool DesktopDevice::spawnOpener(const std::string& url) {
  // One argument, no shell: the link can never become an option or a command.
  const char* argv[] = {"xdg-open", url.c_str(), nullptr};
  pid_t pid = 0;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  // The browser it starts must not hold the game's sockets, settings or log file open.
  posix_spawn_file_actions_addclosefrom_np(&fa, STDERR_FILENO + 1);
  int rc = posix_spawnp(&pid, "xdg-open", &fa, nullptr, const_cast<char**>(argv), environ);
  posix_spawn_file_actions_destroy(&fa);
  poll();
  if (rc != 0) {
    logEngine(std::string("cannot start xdg-open: ") + std::strerror(rc));
    return false;
  }
  openers_.push_back({pid, url});
  return true;
}

void DesktopDevice::poll() {
  // Without blocking the frame, and only our own children: another part of the program may
  // wait for children of its own.
  std::erase_if(openers_, [](const Opener& opener) {
    int status = 0;
    const pid_t done = waitpid(opener.pid, &status, WNOHANG);
    if (done == 0) return false;  // still running
    if (done < 0) return true;    // no longer ours to collect
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
    const std::string how = WIFEXITED(status) ? "exit status " + std::to_string(WEXITSTATUS(status))
                                              : "signal " + std::to_string(WTERMSIG(status));
    logEngine("xdg-open could not open \"" + withoutUserInfo(opener.link) + "\" (" + how + ")");
    return true;
  });
}

bool DesktopDevice::openLink(const std::string& url) {
  LinkCheck check = checkLink(url, allowHttp_);
  if (!check.allowed) {
    logRefusedLink(url, check.reason);
    return false;
  }
  std::string target = url;
  std::string id = marketDetailsId(url);
  if (!id.empty() && reallyOpen_ && !marketHandlerRegistered()) {
    // The page link is built from a deployment setting: it is held to the same policy.
    target = storeWeb_ + id;
    if (LinkCheck page = checkLink(target, allowHttp_); !page.allowed) {
      logRefusedLink(target, "store web page: " + page.reason);
      return false;
    }
  }
  opened.push_back(target);
  if (!reallyOpen_) {
    logEngineNote("would open " + target);
    return true;
  }
  logEngineNote("opening " + target);
  return spawnOpener(target);
}

}  // namespace engine::desktop
