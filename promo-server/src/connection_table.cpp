/*
 * Keeps one entry per admitted connection, with counts per client and in all, under a single
 * mutex. Ending a connection for room only shuts its socket down and uncounts it; the entry stays
 * until its owner calls remove, so entries_ can hold more than count_ says.
 */
#include "connection_table.h"

#include <sys/socket.h>

namespace promo {

std::uint64_t ConnectionTable::admit(int fd, const std::string& client) {
  std::lock_guard lock(mutex_);
  const auto counted = perClientCount_.find(client);
  // The client's own bound comes first: ending one of its connections lowers count_ too, which may
  // already make the room the next check needs.
  if (counted != perClientCount_.end() && counted->second >= perClient_ && !endOneWaiting(&client)) return 0;
  if (count_ >= total_ && !endOneWaiting(nullptr)) return 0;
  const std::uint64_t id = nextId_++;
  entries_[id] = Entry{fd, client, false, false, Clock::now()};
  ++perClientCount_[client];
  ++count_;
  return id;
}

bool ConnectionTable::endOneWaiting(const std::string* client) {
  Entry* oldest = nullptr;
  for (auto& [id, entry] : entries_) {
    if (entry.ended || entry.answering || (client && entry.client != *client)) continue;
    if (!oldest || entry.waitingSince < oldest->waitingSince) oldest = &entry;
  }
  if (!oldest) return false;
  // Tells remove that this entry has already been uncounted, so the counts drop once.
  oldest->ended = true;
  ::shutdown(oldest->fd, SHUT_RDWR);
  --count_;
  // Dropping zero counts keeps the map from growing with each address ever seen.
  if (--perClientCount_[oldest->client] == 0) perClientCount_.erase(oldest->client);
  return true;
}

void ConnectionTable::setAnswering(std::uint64_t id, bool answering) {
  std::lock_guard lock(mutex_);
  auto it = entries_.find(id);
  if (it == entries_.end()) return;
  it->second.answering = answering;
  if (!answering) it->second.waitingSince = Clock::now();
}

void ConnectionTable::remove(std::uint64_t id) {
  std::lock_guard lock(mutex_);
  auto it = entries_.find(id);
  if (it == entries_.end()) return;
  if (!it->second.ended) {
    --count_;
    if (--perClientCount_[it->second.client] == 0) perClientCount_.erase(it->second.client);
  }
  entries_.erase(it);
  // Waits on entries_, not count_, because ended connections still have owners at work.
  if (entries_.empty()) emptied_.notify_all();
}

void ConnectionTable::shutDownAll() {
  std::lock_guard lock(mutex_);
  for (auto& [id, entry] : entries_) ::shutdown(entry.fd, SHUT_RDWR);
}

void ConnectionTable::waitUntilEmpty() {
  std::unique_lock lock(mutex_);
  emptied_.wait(lock, [&] { return entries_.empty(); });
}

std::size_t ConnectionTable::held() const {
  std::lock_guard lock(mutex_);
  return count_;
}

}  // namespace promo
