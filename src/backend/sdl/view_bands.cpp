#include "backend/sdl/view_bands.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine::sdl {

bool spansView(const SpriteItem& sprite, const ViewTransform& view) {
  if (std::abs(std::remainder(sprite.rotationDeg, 360.0f)) > 0.01f) return false;
  const float hx = std::abs(sprite.size.x) / 2, hy = std::abs(sprite.size.y) / 2;
  const SDL_FPoint a = view.toPixels({sprite.centre.x - hx, sprite.centre.y + hy});
  const SDL_FPoint b = view.toPixels({sprite.centre.x + hx, sprite.centre.y - hy});
  const ScreenRect& v = view.view;
  return a.x <= v.x + 0.5f && a.y <= v.y + 0.5f && b.x >= v.x + v.width - 0.5f && b.y >= v.y + v.height - 0.5f;
}

SDL_Rect viewClip(const ScreenRect& r) {
  const int x0 = static_cast<int>(std::lround(r.x)), y0 = static_cast<int>(std::lround(r.y));
  return {x0, y0, static_cast<int>(std::lround(r.x + r.width)) - x0, static_cast<int>(std::lround(r.y + r.height)) - y0};
}

void continueIntoBands(SDL_Renderer* renderer, SDL_Texture* texture, int textureWidth, int textureHeight,
                       const SDL_Vertex (&quad)[4], const ViewTransform& view) {
  // The quad's pixel rectangle and texture coordinates (unturned; a mirrored quad has them
  // swapped, which the min/max and the swaps below undo).
  // The bands reach one pixel into the quad: its outermost pixels may be half covered.
  const float x0 = std::min(quad[0].position.x, quad[1].position.x) + 1, x1 = std::max(quad[0].position.x, quad[1].position.x) - 1;
  const float y0 = std::min(quad[0].position.y, quad[3].position.y) + 1, y1 = std::max(quad[0].position.y, quad[3].position.y) - 1;
  float uL = quad[0].tex_coord.x, uR = quad[1].tex_coord.x, vT = quad[0].tex_coord.y, vB = quad[3].tex_coord.y;
  if (quad[0].position.x > quad[1].position.x) std::swap(uL, uR);
  if (quad[0].position.y > quad[3].position.y) std::swap(vT, vB);
  // Texture coordinates across the band, from the middle of the second texel column (row)
  // from the edge to the middle of the third: a band repeats the picture's own edge colours.
  // Not the outermost texel: an SVG raster's last one may be all but transparent (the raster
  // is rounded up to whole pixels), and a linear filter at a texel's side mixes in its
  // neighbour. (A span of no width would be refused by the software renderer.)
  struct Span {
    float outer, inner;
  };
  auto edgeTexel = [](float t, float inward, int size) {
    const float step = 1.0f / static_cast<float>(size);
    const float edge = std::round(t * size) / size;
    const float sign = inward > t ? 1.0f : -1.0f;
    const float outer = size >= 4 ? 1.5f : 0.5f, inner = size >= 4 ? 2.5f : 0.5f;
    return Span{std::clamp(edge + sign * outer * step, 0.0f, 1.0f), std::clamp(edge + sign * inner * step, 0.0f, 1.0f)};
  };
  const Span eL = edgeTexel(uL, uR, textureWidth), eR = edgeTexel(uR, uL, textureWidth);
  const Span eT = edgeTexel(vT, vB, textureHeight), eB = edgeTexel(vB, vT, textureHeight);
  const float W = view.view.x * 2 + view.view.width, H = view.view.y * 2 + view.view.height;
  const SDL_Color tint = quad[0].color;
  SDL_Vertex v[32];
  int idx[48];
  int n = 0, m = 0;
  // One rectangle of the bands, pixels [ax, bx] x [ay, by], texture u from ua to ub across
  // it and v from va to vb down it.
  auto strip = [&](float ax, float bx, float ay, float by, float ua, float ub, float va, float vb) {
    if (bx - ax < 1.01f || by - ay < 1.01f) return;  // no band there: just the overlap
    v[n + 0] = {{ax, ay}, tint, {ua, va}};
    v[n + 1] = {{bx, ay}, tint, {ub, va}};
    v[n + 2] = {{bx, by}, tint, {ub, vb}};
    v[n + 3] = {{ax, by}, tint, {ua, vb}};
    for (int k : {0, 1, 2, 0, 2, 3}) idx[m++] = n + k;
    n += 4;
  };
  strip(0, x0, y0, y1, eL.outer, eL.inner, vT, vB);   // left: the outer side at the window's edge
  strip(x1, W, y0, y1, eR.inner, eR.outer, vT, vB);   // right
  strip(x0, x1, 0, y0, uL, uR, eT.outer, eT.inner);   // top
  strip(x0, x1, y1, H, uL, uR, eB.inner, eB.outer);   // bottom
  strip(0, x0, 0, y0, eL.outer, eL.inner, eT.outer, eT.inner);  // the corners
  strip(x1, W, 0, y0, eR.inner, eR.outer, eT.outer, eT.inner);
  strip(0, x0, y1, H, eL.outer, eL.inner, eB.inner, eB.outer);
  strip(x1, W, y1, H, eR.inner, eR.outer, eB.inner, eB.outer);
  if (n > 0) SDL_RenderGeometry(renderer, texture, v, n, idx, m);
}

}  // namespace engine::sdl
