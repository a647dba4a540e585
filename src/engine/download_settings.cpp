/*
 * Builds the download bounds by starting from the defaults of DownloadLimits and laying valid
 * settings over them one by one. A bad value costs one log line and leaves its bound alone, so one
 * mistake does not stop the others from being applied.
 */
#include "engine/download_settings.h"

#include <algorithm>
#include <limits>

#include "engine/log.h"

namespace engine {
namespace {

template <class T>
void take(const Deployment& d, const char* key, long long min, T& target) {
  const nlohmann::json* v = d.lookup(std::string("downloads.") + key);
  if (!v) return;
  // The upper limit is the largest value that fits both T and long long, so neither cast below can
  // overflow. For a 32-bit int that is 2147483647.
  const unsigned long long max = std::min<unsigned long long>(std::numeric_limits<T>::max(),
                                                              std::numeric_limits<long long>::max());
  // This test must come first, because is_number_integer() is also true for unsigned values, and
  // one above the long long range would be misread there.
  if (v->is_number_unsigned()) {
    if (v->get<unsigned long long>() <= max && static_cast<long long>(v->get<unsigned long long>()) >= min) {
      target = static_cast<T>(v->get<unsigned long long>());
      return;
    }
  } else if (v->is_number_integer()) {
    long long n = v->get<long long>();
    // Callers pass a minimum of 0 or 1, so n is known not to be negative before it is cast to
    // unsigned.
    if (n >= min && static_cast<unsigned long long>(n) <= max) {
      target = static_cast<T>(n);
      return;
    }
  }
  // Reached for fractions, texts and other types as well as for numbers out of range; target is
  // still untouched, so the message can print it.
  logEngine(std::string("settings: downloads.") + key + " must be a whole number from " + std::to_string(min) +
            "; the built-in bound " + std::to_string(target) + " stays");
}

}  // namespace

DownloadLimits downloadLimitsFrom(const Deployment& d) {
  DownloadLimits limits;
  take(d, "maxTextBytes", 1, limits.maxTextBytes);
  take(d, "maxImageBytes", 1, limits.maxImageBytes);
  take(d, "maxRedirects", 0, limits.maxRedirects);
  take(d, "connectTimeoutMs", 0, limits.connectTimeoutMs);
  take(d, "totalTimeoutMs", 0, limits.totalTimeoutMs);
  take(d, "lowSpeedBytesPerSecond", 0, limits.lowSpeedBytesPerSecond);
  take(d, "lowSpeedSeconds", 0, limits.lowSpeedSeconds);
  take(d, "maxImageSide", 1, limits.maxImageSide);
  if (const nlohmann::json* v = d.lookup("caFile")) {
    if (v->is_string())
      limits.caFile = v->get<std::string>();
    else
      logEngine("settings: caFile must be a text; none is used");
  }
  // Plain http only where a deployment asks for it (a local test server, say).
  limits.allowHttp = false;
  if (const nlohmann::json* v = d.lookup("allowHttp")) {
    if (v->is_boolean())
      limits.allowHttp = v->get<bool>();
    else
      logEngine(std::string("settings: allowHttp must be true or false; it stays ") + (limits.allowHttp ? "true" : "false"));
  }
  return limits;
}

}  // namespace engine
