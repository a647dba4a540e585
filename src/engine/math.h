#pragma once
// Small value types shared by the engine layer and the behaviours.
#include <cmath>

namespace engine {

struct Vec2 {
  float x = 0, y = 0;
};

/// A position or scale in world units: x, y, and z (the drawing depth; larger is further away).
struct Vec3 {
  float x = 0, y = 0, z = 0;
  friend Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
  friend Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
  friend Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
  friend bool operator==(Vec3 a, Vec3 b) = default;
  float sqrMagnitude() const { return x * x + y * y + z * z; }
  float magnitude() const { return std::sqrt(sqrMagnitude()); }
};

inline float distance(Vec3 a, Vec3 b) { return (a - b).magnitude(); }

/// Two positions count as equal when their squared distance is below 1e-10.
inline bool samePosition(Vec3 a, Vec3 b) { return (a - b).sqrMagnitude() < 1e-10f; }

/// Moves `from` toward `to` by at most `maxStep`, landing exactly on `to` when it is in reach.
inline Vec3 moveTowards(Vec3 from, Vec3 to, float maxStep) {
  Vec3 d = to - from;
  float len = d.magnitude();
  if (len <= maxStep || len == 0.0f) return to;
  return from + d * (maxStep / len);
}

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
};

/// A rectangle of image pixels with the origin at the image's lower left corner.
struct PixelRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const PixelRect&) const = default;
};

}  // namespace engine
