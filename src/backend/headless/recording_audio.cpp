/*
 * Stands in for a sound device by keeping a log of calls and a small table of voices. Voice calls
 * update voices_ and then pass through record, which appends to calls only while recordCalls is
 * set. isPlaying reads the table, so it works with recording off, whereas clipsPlayed and
 * countPlays read the log.
 */
#include "backend/headless/recording_audio.h"

namespace engine::headless {

void RecordingAudio::record(Call call) {
  if (recordCalls) calls.push_back(std::move(call));
}

void RecordingAudio::play(std::uint64_t id, const std::string& clip, bool, float volume) {
  // Playing an id again replaces its voice, which also clears a pause.
  voices_[id] = {clip, true, false};
  record({"play", id, clip, volume});
}
void RecordingAudio::pause(std::uint64_t id) {
  auto it = voices_.find(id);
  if (it != voices_.end()) it->second.paused = true;
  // An unknown id is still recorded, with an empty clip.
  record({"pause", id, it != voices_.end() ? it->second.clip : std::string(), 0});
}
void RecordingAudio::resume(std::uint64_t id) {
  auto it = voices_.find(id);
  if (it != voices_.end()) it->second.paused = false;
  record({"resume", id, it != voices_.end() ? it->second.clip : std::string(), 0});
}
void RecordingAudio::stop(std::uint64_t id) {
  auto it = voices_.find(id);
  // Unlike pause and resume, stopping an unknown id leaves no record.
  if (it == voices_.end()) return;
  record({"stop", id, it->second.clip, 0});
  // A stopped voice is forgotten, so sources that come and go with each scene leave nothing.
  voices_.erase(it);
}
bool RecordingAudio::isPlaying(std::uint64_t id) const {
  auto it = voices_.find(id);
  return it != voices_.end() && it->second.playing && !it->second.paused;
}
// One-shots have no voice; they are logged under source 0.
void RecordingAudio::playOnce(const std::string& clip, float volume) { record({"once", 0, clip, volume}); }
void RecordingAudio::setMasterVolume(float v) {
  masterVolume = v;
  record({"volume", 0, "", v});
}
void RecordingAudio::setPaused(bool p) {
  // Individual voices keep their own pause state, so isPlaying is unaffected.
  paused = p;
  record({"paused", 0, "", p ? 1.0f : 0.0f});
}
std::vector<std::string> RecordingAudio::clipsPlayed() const {
  std::vector<std::string> out;
  for (auto& c : calls)
    if (c.what == "play" || c.what == "once") out.push_back(c.clip);
  return out;
}
std::size_t RecordingAudio::countPlays(const std::string& clip) const {
  std::size_t n = 0;
  for (auto& c : calls)
    if ((c.what == "play" || c.what == "once") && c.clip == clip) ++n;
  return n;
}

}  // namespace engine::headless
