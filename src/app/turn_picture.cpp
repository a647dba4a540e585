#include "app/turn_picture.h"

#include <algorithm>
#include <cmath>

#include "engine/overlay_picture.h"

namespace app {
namespace {

/// `path` `height` world units tall, at its own shape.
void picture(engine::DrawList& list, const engine::Content& content, const char* path, engine::Vec2 centre,
             float height, float rotationDeg = 0, float opacity = 1) {
  auto size = content.imageSize(path);
  if (!size || size->second <= 0) return;
  engine::appendPicture(list, content, path, centre, {height * float(size->first) / float(size->second), height},
                        {1, 1, 1, opacity}, rotationDeg);
}

/// 0 to 1 over [from, to], eased in and out.
float ease(double t, double from, double to) {
  const double x = std::clamp((t - from) / (to - from), 0.0, 1.0);
  return static_cast<float>(x * x * (3 - 2 * x));
}

}  // namespace

TurnPose turnPoseAt(double seconds) {
  const double t = std::fmod(std::max(seconds, 0.0), kTurnCycleSeconds);
  TurnPose pose;
  pose.angleDeg = -90.0f * ease(t, 0.7, 1.5);
  pose.opacity = 1.0f - ease(t, 2.6, 2.9) + (t < 0.2 ? ease(t, 0.0, 0.2) - 1.0f : 0.0f);
  return pose;
}

void appendTurnPicture(engine::DrawList& list, double seconds, const engine::Content& content) {
  const engine::CameraView& cam = list.camera;
  const float viewWidth = 2 * cam.halfHeight * cam.aspect, viewHeight = 2 * cam.halfHeight;
  // The backdrop a little larger than the view, so it spans it whatever the view's shape.
  auto size = content.imageSize(TurnPictures::kBackdrop);
  if (size && size->first > 0 && size->second > 0) {
    const float scale = 1.02f * std::max(viewWidth / float(size->first), viewHeight / float(size->second));
    picture(list, content, TurnPictures::kBackdrop, cam.centre, scale * float(size->second));
  }
  const TurnPose pose = turnPoseAt(seconds);
  // The phone turns inside the arrows' disc (0.285 of the view's height across its middle):
  // 0.46 of the view's height tall, its corners stay within it at every angle.
  picture(list, content, TurnPictures::kArrow, cam.centre, 0.9f * viewHeight);
  picture(list, content, TurnPictures::kPhone, cam.centre, 0.46f * viewHeight, pose.angleDeg, std::max(pose.opacity, 0.0f));
}

}  // namespace app
