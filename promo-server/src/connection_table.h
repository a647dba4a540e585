#pragma once
// The connections the server holds, bounded per client and in all. At a bound a newcomer
// still gets in: the connection that has waited longest for a request (the same client's at
// the per-client bound) is ended to make room, so idle or slow connections can never shut
// out a fresh request. Only a connection busy answering is never ended for room.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

#include "stream.h"

namespace promo {

class ConnectionTable {
 public:
  ConnectionTable(std::size_t total, std::size_t perClient) : total_(total), perClient_(perClient) {}

  /// Takes the socket `fd` of a new connection from `client` (its address), waiting for a
  /// request. When a bound is reached the longest-waiting connection in the way has its
  /// socket shut down (its owner then removes it). Returns the new entry's id (never 0), or
  /// 0 when no room can be made: every connection in the way is answering.
  std::uint64_t admit(int fd, const std::string& client);

  /// Answering: busy with a request, not to be ended for room. Otherwise waiting for the
  /// next request from now on.
  void setAnswering(std::uint64_t id, bool answering);

  /// Forgets the entry; call it before closing its socket, so that nothing shuts down a
  /// descriptor number the system has handed out again.
  void remove(std::uint64_t id);

  /// Shuts every socket down, for a stop; their owners then remove them.
  void shutDownAll();
  void waitUntilEmpty();

  /// Connections held and not ended for room.
  std::size_t held() const;

 private:
  struct Entry {
    int fd = -1;
    std::string client;
    bool answering = false;
    bool ended = false;  ///< shut down for room (or a stop); no longer counted
    Clock::time_point waitingSince;
  };
  /// Ends the longest-waiting connection (of `client` when given); false when none waits.
  bool endOneWaiting(const std::string* client);

  const std::size_t total_;
  const std::size_t perClient_;
  mutable std::mutex mutex_;
  std::condition_variable emptied_;
  std::unordered_map<std::uint64_t, Entry> entries_;
  std::unordered_map<std::string, std::size_t> perClientCount_;  ///< of entries not ended
  std::size_t count_ = 0;                                        ///< entries not ended
  std::uint64_t nextId_ = 1;
};

}  // namespace promo
