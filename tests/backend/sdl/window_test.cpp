// The real window, where a display exists (run under `xvfb-run -a`); skipped otherwise.
#include "backend/sdl/window.h"

#include <gtest/gtest.h>

#include <SDL2/SDL_image.h>

#include <cstdlib>
#include <filesystem>

#include "backend/sdl/offscreen_renderer.h"
#include "backend/sdl/sdl_test_files.h"

namespace {

using engine::DrawItem;
using engine::DrawList;
using engine::sdl::Window;
using namespace sdltest;

DrawItem art(const std::string& path, int w, int h, engine::Vec2 centre, engine::Vec2 size, float rotation = 0) {
  DrawItem item;
  item.sprite.image.path = path;
  item.sprite.image.imageWidth = w;
  item.sprite.image.imageHeight = h;
  item.sprite.centre = centre;
  item.sprite.size = size;
  item.sprite.rotationDeg = rotation;
  return item;
}

/// A frame of the game's own art: the sorting room with a basket, clothes and a caption.
DrawList sortingRoom() {
  DrawList list;
  list.camera.halfHeight = 5;
  // Half height 5 at aspect 1.7 shows 17 by 10 units, exactly the room background's size; the 680
  // by 400 window asked for below has the same aspect.
  list.camera.aspect = 1.7f;
  list.items.push_back(art("art/sorting/room-bg.svg", 1700, 1000, {0, 0}, {17, 10}));
  list.items.push_back(art("art/sorting/basket-white.svg", 340, 260, {-4, -2.5f}, {3.4f, 2.6f}));
  list.items.push_back(art("art/sorting/white-shirt.svg", 150, 140, {0, -1}, {1.5f, 1.4f}, 15));
  list.items.push_back(art("art/sorting/dark-jeans.svg", 150, 140, {2, -1}, {-1.5f, 1.4f}));
  DrawItem caption;
  caption.kind = DrawItem::Kind::Text;
  caption.text.text = "Sort the laundry!";
  caption.text.screenSpace = true;
  caption.text.position = {0.5f, 0.92f};
  caption.text.size = 36;
  caption.text.color = {0.23f, 0.2f, 0.33f, 1};
  caption.text.outline = {1, 1, 1, 1};
  list.items.push_back(caption);
  return list;
}

TEST(WindowSmoke, DrawsWhatTheOffscreenRendererDrawsAndReportsEvents) {
  Window window;
  engine::sdl::WindowOptions options;
  options.width = 680;
  options.height = 400;
  options.contentDir = LD_CONTENT_DIR;
  std::string error;
  // The skip returns from the test here, so nothing below runs without an open window.
  if (!window.open(options, &error)) GTEST_SKIP() << "no display: " << error;
  ASSERT_GT(window.width(), 0);
  ASSERT_GT(window.height(), 0);
  window.pollEvents();

  const DrawList list = sortingRoom();
  window.draw(list, {});
  TempDir out;
  const char* keep = std::getenv("LD_SCREENSHOT_DIR");  // to look at the frame by hand
  const std::string shot = keep ? std::string(keep) + "/window-smoke.png" : out.file("window.png");
  // Saved before present(), because a back buffer's contents cannot be relied on once it has been
  // presented.
  ASSERT_TRUE(window.saveScreenshot(shot));
  window.present();

  SDL_Surface* loaded = IMG_Load(shot.c_str());
  ASSERT_NE(loaded, nullptr) << IMG_GetError();
  // RGBA32 puts the bytes in memory as red, green, blue, alpha on every platform, which the byte
  // reads below depend on.
  SDL_Surface* pixels = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  ASSERT_EQ(pixels->w, window.width());
  ASSERT_EQ(pixels->h, window.height());

  // Takes the size of the saved picture, so that the same x and y name the same pixel in both.
  engine::sdl::OffscreenRenderer reference(pixels->w, pixels->h, LD_CONTENT_DIR);
  reference.draw(list, {});
  long same = 0, total = 0;
  // Every second pixel both ways is compared: a 680 by 400 picture gives 340 * 200 = 68000
  // samples, of which more than 64600 must match.
  for (int y = 0; y < pixels->h; y += 2)
    for (int x = 0; x < pixels->w; x += 2) {
      auto* p = static_cast<std::uint8_t*>(pixels->pixels) + y * pixels->pitch + x * 4;
      // Packs red into the top byte and leaves the low byte zero, without alpha: (255, 128, 0)
      // becomes 0xFF800000.
      const std::uint32_t c = (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8);
      same += near(c, reference.pixelAt(x, y), 24);
      ++total;
    }
  SDL_FreeSurface(pixels);
  // Filtering and edges differ between the GPU and software paths; the picture must not.
  EXPECT_GT(double(same) / total, 0.95);

  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  SDL_Event back{};
  back.type = SDL_KEYDOWN;
  back.key.keysym.scancode = SDL_SCANCODE_AC_BACK;
  SDL_PushEvent(&back);
  bool sawQuit = false, sawBack = false;
  // The two events may arrive in different polls, so the flags accumulate; 50 tries with 10 ms
  // pauses bound the wait to about half a second plus polling.
  for (int attempt = 0; attempt < 50 && !(sawQuit && sawBack); ++attempt) {
    for (const engine::InputEvent& e : window.pollEvents()) {
      sawQuit |= e.kind == engine::InputEvent::Kind::Quit;
      sawBack |= e.kind == engine::InputEvent::Kind::BackKey;
    }
    SDL_Delay(10);
  }
  EXPECT_TRUE(sawQuit);
  EXPECT_TRUE(sawBack);
  EXPECT_FALSE(window.minimised());
  window.close();
  EXPECT_FALSE(window.isOpen());
}

}  // namespace
