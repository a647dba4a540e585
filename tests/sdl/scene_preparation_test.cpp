// Preparing the next scene's pictures while a scene runs: what a scene lists, that the frame
// entering the next scene finds them made (on worker threads, or with jobs run at once), that
// it then shows exactly what it shows unprepared, and the memory bound of what is held.
#include "backend/sdl/scene_preparation.h"

#include <gtest/gtest.h>

#include <SDL2/SDL_image.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "backend/desktop/worker_pool.h"
#include "backend/sdl/frame_painter.h"
#include "backend/sdl/prepared_rasters.h"
#include "backend/sdl/svg_raster.h"
#include "engine/scene_pictures.h"
#include "support/headless_world.h"

using testsupport::HeadlessWorld;

namespace {

constexpr int kWidth = 640, kHeight = 384;

/// A software renderer over a surface of its own, and its painter.
struct Canvas {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
  std::unique_ptr<engine::sdl::FramePainter> painter =
      std::make_unique<engine::sdl::FramePainter>(renderer, LD_CONTENT_DIR, "");
  ~Canvas() {
    painter.reset();
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
  }
  bool samePixels(const Canvas& other) const {
    return std::memcmp(surface->pixels, other.surface->pixels, static_cast<std::size_t>(surface->pitch) * kHeight) == 0;
  }
};

const engine::PictureUse* use(const engine::ScenePictures& p, const std::string& path) {
  for (const auto& u : p.pictures)
    if (u.path == path) return &u;
  return nullptr;
}

}  // namespace

TEST(ScenePictures, ListsWhatTheObjectsMayDrawWithTheirWorldSize) {
  HeadlessWorld w;
  w.loadText(R"({"objects": [
    {"name": "Shown", "scale": 2, "components": [{"type": "Sprite", "image": "art/common/bubble.svg"},
                                                {"type": "Label", "text": "Hello", "size": 0.5}]},
    {"name": "Off", "components": [{"type": "Sprite", "image": "art/common/star.svg", "enabled": false}]},
    {"name": "Hidden", "active": false, "children": [
      {"name": "Inside", "components": [{"type": "Sprite", "image": "art/common/close-x.svg"}]}]}]})");
  std::vector<engine::Object*> roots = w->sceneRoots();
  engine::ScenePictures p = engine::picturesOf(roots, {});

  struct Expect {
    const char* path;
    bool atStart, onActive;
    float scale;  // of the picture's own world size
  } expected[] = {{"art/common/bubble.svg", true, true, 2},
                  {"art/common/star.svg", false, true, 1},
                  {"art/common/close-x.svg", false, false, 1}};
  for (const Expect& e : expected) {
    SCOPED_TRACE(e.path);
    const engine::PictureUse* u = use(p, e.path);
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->atStart, e.atStart);
    EXPECT_EQ(u->onActive, e.onActive);
    auto size = w.content->imageSize(e.path);
    ASSERT_TRUE(size);
    EXPECT_FLOAT_EQ(u->size.x, size->first / 100.0f * e.scale);
  }
  // Shown at the start first.
  EXPECT_EQ(p.pictures.front().path, "art/common/bubble.svg");
  ASSERT_EQ(p.texts.size(), 1u);
  EXPECT_EQ(p.texts[0].item.text, "Hello");
  EXPECT_FLOAT_EQ(p.texts[0].item.size, 1.0f);
  EXPECT_TRUE(p.texts[0].atStart);
}

// HomeLoading leads to Home; after a second and a half there, the frame that enters Home is
// drawn by a painter with the preparation and, from the same draw list, by one without.
TEST(ScenePreparation, TheFrameEnteringTheNextSceneFindsItsPicturesMadeAndShowsTheSame) {
  // Without any share for what only a later event shows, the next scene's first frame is
  // prepared all the same, and fewer rasters are held.
  struct Case {
    std::size_t threads, laterShare;
  };
  std::size_t heldWithShare = 0, heldWithout = 0;
  for (const Case c : {Case{2, 64u << 20}, Case{0, 64u << 20}, Case{2, 0}}) {
    const std::size_t threads = c.threads;
    SCOPED_TRACE(std::string(threads ? "on worker threads" : "jobs run at once") + ", later share " +
                 std::to_string(c.laterShare >> 20) + " MB");
    HeadlessWorld w;
    w.loadScene("HomeLoading");
    Canvas prepared, plain;
    engine::desktop::WorkerPool pool(threads);
    engine::sdl::ScenePreparation preparation(w.world(), *prepared.painter, prepared.renderer, &pool, LD_CONTENT_DIR,
                                              engine::sdl::kPreparedMemoryBound, c.laterShare);
    engine::DrawList list;
    std::uint64_t madeInSwitch = 0;
    bool same = false, ledToHome = false;
    for (int frame = 0; frame < 200 && w->sceneName() == "HomeLoading"; ++frame) {
      if (frame == 90) {
        (threads && c.laterShare ? heldWithShare : heldWithout) = preparation.rasters().counts().held;
        ledToHome = std::find(preparation.nextScenes().begin(), preparation.nextScenes().end(), "Home") !=
                    preparation.nextScenes().end();
        w->switchScene("Home");
      }
      w.step(1);
      w->drawList(list);
      const std::uint64_t before = prepared.painter->rastersMade();
      prepared.painter->draw(list, nullptr, kWidth, kHeight);
      plain.painter->draw(list, nullptr, kWidth, kHeight);
      if (w->sceneName() != "HomeLoading") {
        madeInSwitch = prepared.painter->rastersMade() - before;
        same = prepared.samePixels(plain);
      }
      preparation.afterFrame(kWidth, kHeight);
      ASSERT_TRUE(pool.waitIdle(std::chrono::seconds(20)));
    }
    ASSERT_EQ(w->sceneName(), "Home");
    EXPECT_TRUE(ledToHome);
    EXPECT_GT(preparation.rasters().counts().handedOver, 5u);
    EXPECT_EQ(madeInSwitch, 0u) << "pictures the switch frame still had to rasterise";
    EXPECT_TRUE(same);
    EXPECT_GT(plain.painter->rastersMade(), 5u);  // the comparison did make them in that frame
  }
  EXPECT_LT(heldWithout, heldWithShare);
}

TEST(PreparedRasters, HoldWhatFitsTheBoundMostNeededFirstAndHandOverOnlyTheExactEdge) {
  Canvas canvas;
  engine::desktop::WorkerPool pool(0);
  engine::sdl::PreparedRasters rasters(canvas.renderer, LD_CONTENT_DIR, &pool);
  using Want = engine::sdl::PreparedRasters::Want;
  const Want a{"art/common/bubble.svg", 128, 128, 128}, b{"art/common/star.svg", 128, 128, 128},
      c{"art/common/close-x.svg", 128, 128, 128};
  const std::size_t each = engine::sdl::PreparedRasters::expectedBytes(a);

  rasters.want({a, b, c}, 2 * each);
  EXPECT_EQ(rasters.counts().held, 2u);  // c does not fit
  for (int i = 0; i < 4; ++i) rasters.advance(1 << 20);
  EXPECT_EQ(rasters.counts().uploaded, 2u);
  EXPECT_LE(rasters.bytes(), 2 * each);

  // No longer wanted: dropped, and c now fits.
  rasters.want({b, c}, 2 * each);
  for (int i = 0; i < 4; ++i) rasters.advance(1 << 20);
  engine::sdl::PreparedRasters::Taken taken;
  EXPECT_FALSE(rasters.take(a.path, a.edge, &taken));
  EXPECT_FALSE(rasters.take(b.path, 64, &taken));  // another edge: the painter makes its own
  ASSERT_TRUE(rasters.take(c.path, c.edge, &taken));
  EXPECT_EQ(taken.width, 128);
  SDL_DestroyTexture(taken.texture);
}

TEST(PreparedRasters, APictureThatCannotBeReadIsLeftToThePainter) {
  Canvas canvas;
  engine::desktop::WorkerPool pool(0);
  engine::sdl::PreparedRasters rasters(canvas.renderer, LD_CONTENT_DIR, &pool);
  rasters.want({{"art/common/no-such-picture.svg", 64, 64, 64}, {"art/ads/no-such.png", 0, 32, 32}}, 1 << 20);
  for (int i = 0; i < 3; ++i) rasters.advance(1 << 20);
  engine::sdl::PreparedRasters::Taken taken;
  EXPECT_FALSE(rasters.take("art/common/no-such-picture.svg", 64, &taken));
  EXPECT_FALSE(rasters.take("art/ads/no-such.png", 0, &taken));
  EXPECT_EQ(rasters.bytes(), 0u);
}

// A raster made into its texture a band at a time gives back each band's rows as it goes;
// when the renderer loses the texture half made, the raster is made again, so the texture
// handed over shows the picture and not the rows given back.
TEST(PreparedRasters, ATextureLostHalfMadeIsMadeAgainWhole) {
  Canvas canvas, reference;
  engine::desktop::WorkerPool pool(0);
  engine::sdl::PreparedRasters rasters(canvas.renderer, LD_CONTENT_DIR, &pool);
  const engine::sdl::PreparedRasters::Want want{"art/common/bubble.svg", 256, 128, 128};
  const std::size_t band = 256 * 4 * 16;  // 16 rows a frame
  rasters.want({want}, 1 << 20);
  for (int i = 0; i < 3; ++i) rasters.advance(band);
  ASSERT_EQ(rasters.counts().ready, 1u);
  ASSERT_EQ(rasters.counts().uploaded, 0u) << "the texture should be half made here";
  rasters.dropTextures();
  for (int i = 0; i < 40 && rasters.counts().uploaded == 0; ++i) rasters.advance(band);
  engine::sdl::PreparedRasters::Taken taken;
  ASSERT_TRUE(rasters.take(want.path, want.edge, &taken));

  SDL_Surface* pixels = engine::sdl::rasteriseSvgFile(std::string(LD_CONTENT_DIR) + "/" + want.path, want.edge);
  ASSERT_NE(pixels, nullptr);
  SDL_Texture* plain = SDL_CreateTextureFromSurface(reference.renderer, pixels);
  SDL_FreeSurface(pixels);
  for (auto [renderer, texture] : {std::pair{canvas.renderer, taken.texture}, std::pair{reference.renderer, plain}}) {
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_RenderClear(renderer);
    const SDL_Rect at{0, 0, taken.width, taken.height};  // unscaled: the scale mode plays no part
    SDL_RenderCopy(renderer, texture, nullptr, &at);
    SDL_RenderFlush(renderer);
    SDL_DestroyTexture(texture);
  }
  EXPECT_TRUE(canvas.samePixels(reference));
}
