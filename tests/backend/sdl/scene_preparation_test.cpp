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
#include <optional>
#include <string>
#include <vector>

#include "backend/desktop/worker_pool.h"
#include "backend/sdl/frame_painter.h"
#include "backend/sdl/prepared_rasters.h"
#include "backend/sdl/svg_raster.h"
#include "engine/content_wait.h"
#include "engine/scene_pictures.h"
#include "engine/settings_store.h"
#include "painter_canvas.h"
#include "support/headless_world.h"

using testsupport::HeadlessWorld;

namespace {

constexpr int kWidth = sdltest::kCanvasWidth, kHeight = sdltest::kCanvasHeight;
using sdltest::Canvas;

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

// A scene read as it will start counts what its first moments show as drawn from its first
// frame: the terms screen's note about adverts (its start popup) and, on a first start, the
// welcome that stands in for the title; a popup that a button opens and the quit dialog wait.
TEST(ScenePictures, ASceneReadAsItWillStartCountsWhatItsFirstMomentsShow) {
  HeadlessWorld w;
  struct Case {
    const char* scene;
    int termsAccepted;  // the stored "CheckTermsOfUse"
    const char* text;   // a title's text, or a picture's path when it starts with "art/"
    bool atStart, onActive;
  } cases[] = {
      {"Terms", 1, "About adverts", true, true},               // the start popup
      {"Terms", 1, "art/consent/backdrop.png", true, true},    // its backdrop
      {"Terms", 1, "The rules in short", false, false},        // a popup a button opens
      {"Terms", 1, "Terms of use", false, false},              // opened from that one
      {"Terms", 1, "art/common/bg-sky.svg", false, false},     // the quit dialog
      {"Start", 0, "Welcome to Laundry Day!", true, true},     // a first start shows it
      {"Start", 1, "Welcome to Laundry Day!", false, false},   // the terms accepted: hidden
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.scene) + ", terms accepted " + std::to_string(c.termsAccepted) + ": " + c.text);
    engine::SettingsStore settings;
    settings.setInt("CheckTermsOfUse", c.termsAccepted);
    engine::Services services;
    services.settings = &settings;
    services.deployment = &w.deployment;
    engine::World scratch(w->registry(), *w.content, services);
    std::string problem;
    std::optional<engine::ScenePictures> p = engine::picturesOfSceneFile(scratch, c.scene, &problem);
    ASSERT_TRUE(p) << problem;
    const std::string what = c.text;
    if (what.starts_with("art/")) {
      const engine::PictureUse* u = use(*p, what);
      ASSERT_NE(u, nullptr);
      EXPECT_EQ(u->atStart, c.atStart);
      EXPECT_EQ(u->onActive, c.onActive);
    } else {
      auto t = std::find_if(p->texts.begin(), p->texts.end(), [&](const engine::TextUse& u) { return u.item.text == what; });
      ASSERT_NE(t, p->texts.end());
      EXPECT_EQ(t->atStart, c.atStart);
      EXPECT_EQ(t->onActive, c.onActive);
    }
  }
}

// HomeLoading leads to Home; after a second and a half there, the frame that enters Home is
// drawn by a painter with the preparation and, from the same draw list, by one without. On a
// first start, Start moves on to Terms by itself, whose first moments open its start popup
// (a full-screen backdrop and a card): prepared with its first frame even with no share for
// later pictures, while the quit dialogs that only the back key opens are not.
TEST(ScenePreparation, TheFrameEnteringTheNextSceneFindsItsPicturesMadeAndShowsTheSame) {
  // Without any share for what only a later event shows, the next scene's first frame is
  // prepared all the same, and fewer rasters are held.
  struct Case {
    const char *from, *to;
    std::size_t threads, laterShare;
  };
  std::size_t heldWithShare = 0, heldWithout = 0;
  for (const Case c : {Case{"HomeLoading", "Home", 2, 64u << 20}, Case{"HomeLoading", "Home", 0, 64u << 20},
                       Case{"HomeLoading", "Home", 2, 0}, Case{"Start", "Terms", 2, 0}}) {
    const std::size_t threads = c.threads;
    SCOPED_TRACE(std::string(c.from) + " to " + c.to + (threads ? ", on worker threads" : ", jobs run at once") +
                 ", later share " + std::to_string(c.laterShare >> 20) + " MB");
    HeadlessWorld w;  // its settings are a first start's
    w.loadScene(c.from);
    Canvas prepared, plain;
    engine::desktop::WorkerPool pool(threads);
    engine::sdl::ScenePreparation preparation(w.world(), *prepared.painter, prepared.renderer, &pool, LD_CONTENT_DIR,
                                              engine::sdl::kPreparedMemoryBound, c.laterShare);
    engine::DrawList list;
    std::uint64_t madeInSwitch = 0;
    bool same = false, ledToNext = false, drewNext = false, heldQuitDialog = false;
    for (int frame = 0; frame < 200 && !drewNext; ++frame) {
      if (w->sceneName() == c.from) {
        ledToNext = std::find(preparation.nextScenes().begin(), preparation.nextScenes().end(), c.to) !=
                    preparation.nextScenes().end();
        heldQuitDialog = preparation.rasters().holds("art/common/bg-sky.svg");
        if (frame == 90) {
          (threads && c.laterShare ? heldWithShare : heldWithout) = preparation.rasters().counts().held;
          w->switchScene(c.to);
        }
      }
      w.step(1);
      w->drawList(list);
      const std::uint64_t before = prepared.painter->rastersMade();
      prepared.painter->draw(list, nullptr, kWidth, kHeight);
      plain.painter->draw(list, nullptr, kWidth, kHeight);
      // The switching frame still shows the held picture of the scene left; the next scene's
      // first own frame is the one that needs its pictures.
      if (w->sceneName() != c.from && !w->switchedThisFrame()) {
        drewNext = true;
        madeInSwitch = prepared.painter->rastersMade() - before;
        same = prepared.samePixels(plain);
      }
      preparation.afterFrame(kWidth, kHeight);
      ASSERT_TRUE(pool.waitIdle(std::chrono::seconds(20)));
    }
    ASSERT_EQ(w->sceneName(), c.to);
    EXPECT_TRUE(ledToNext);
    EXPECT_GT(preparation.rasters().counts().handedOver, 5u);
    EXPECT_EQ(madeInSwitch, 0u) << "pictures the switch frame still had to rasterise";
    EXPECT_TRUE(same);
    EXPECT_GT(plain.painter->rastersMade(), 5u);  // the comparison did make them in that frame
    if (c.laterShare == 0) {
      EXPECT_FALSE(heldQuitDialog) << "a dialog only a key opens was prepared";
    }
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

// A page's content arrives in packages: a next scene whose content is not here yet is not
// built (that would fail and leave it unprepared for good) until it has arrived.
TEST(ScenePreparation, ANextSceneWhoseContentHasNotArrivedIsBuiltOnceItHas) {
  struct Arrival : engine::ContentArrival {
    bool home = false;
    bool sceneArrived(const std::string& scene) const override { return scene != "Home" || home; }
  } arrival;
  HeadlessWorld w;
  w.loadScene("HomeLoading");
  w->setContentArrival(&arrival);
  Canvas canvas;
  engine::desktop::WorkerPool pool(0);
  engine::sdl::ScenePreparation preparation(w.world(), *canvas.painter, canvas.renderer, &pool, LD_CONTENT_DIR);
  preparation.inFrames(1 << 16);
  engine::DrawList list;
  auto run = [&](int frames) {
    for (int i = 0; i < frames; ++i) {
      w.step(1);
      w->drawList(list);
      canvas.painter->draw(list, nullptr, kWidth, kHeight);
      preparation.afterFrame(kWidth, kHeight);
    }
  };
  run(10);
  ASSERT_EQ(w->sceneName(), "HomeLoading");
  EXPECT_FALSE(preparation.knows("Home"));
  arrival.home = true;
  run(3);
  EXPECT_TRUE(preparation.knows("Home"));
}
