#include "backend/sdl/stand_ins.h"

#include <algorithm>

#include "backend/sdl/prepared_rasters.h"

namespace engine::sdl {

bool StandIns::drawStandIn(const std::string& path, int edge, int imageWidth, int imageHeight,
                           const PreparedRasters& prepared) {
  auto [state, first] = drawn_.try_emplace({path, edge});
  if (first) {
    // Small enough to make now: it is made sharp, and no stand-in is needed.
    const std::size_t sharp = PreparedRasters::expectedBytes({path, edge, imageWidth, imageHeight}) / 4;
    if (sharpThisFrame_ + sharp <= budget_) {
      drawn_.erase(state);
      return false;
    }
    state->second = {imageWidth, imageHeight, frame_, frame_};
    ++changed_;
  }
  state->second.lastDrawn = frame_;
  // Waited long enough, and nothing is preparing it (it did not fit, or failed): made now.
  if (frame_ - state->second.firstDrawn >= kPatience && !prepared.holds(path, edge)) {
    ++work_.standInsGivenUp;
    drawn_.erase(state);
    ++changed_;
    return false;
  }
  return true;
}

int StandIns::standInEdge(int edge) const {
  // An eighth of the sharp edge; a quarter in the first frame, which replaces the page's
  // sharp splash and is shown while the sharp rasters are made.
  return std::max(32, edge / (frame_ == 1 ? kFirstDivisor : kDivisor));
}

void StandIns::arrived(const std::string& path, int edge) {
  if (drawn_.erase({path, edge}) > 0) ++changed_;
}

std::vector<SharpRaster> StandIns::wanted() const {
  std::vector<std::pair<std::uint64_t, SharpRaster>> lately;  // with the frame last drawn
  for (const auto& [key, state] : drawn_)
    if (state.lastDrawn + kPatience >= frame_)
      lately.push_back({state.lastDrawn, {key.first, key.second, state.imageWidth, state.imageHeight}});
  // Drawn last first; of those, the smaller first: more of the picture is sharp sooner.
  std::sort(lately.begin(), lately.end(), [](const auto& a, const auto& b) {
    if (a.first != b.first) return a.first > b.first;
    const auto size = [](const SharpRaster& s) {
      return PreparedRasters::expectedBytes({s.path, s.edge, s.imageWidth, s.imageHeight});
    };
    return std::pair(size(a.second), a.second.path) < std::pair(size(b.second), b.second.path);
  });
  std::vector<SharpRaster> result;
  for (auto& [when, raster] : lately) result.push_back(std::move(raster));
  return result;
}

}  // namespace engine::sdl
