// The hanging pieces: the glide home, the snap onto the holder (both kinds), dragging while
// the holder is taken, the press on a worked piece, and the hangs that end the activity.
#include <gtest/gtest.h>

#include "hanging/clothes_on_line.h"
#include "support/small_scenes.h"

using game::ChangeSprite;
using game::ClothesCollider;
using game::LinePiece;
using game::MoveAndTouchChay;
using hangingtest::fillers;
using hangingtest::figure;
using testsupport::HeadlessWorld;

namespace {

/// The line at (0, 3) holding `lineChildren` children, the holder at its place under the snap
/// point, the tool "Chay", and two pieces of `kind` lying at (-5, -2) and (5, -2).
std::string hangingScene(const std::string& kind, int lineChildren = 0) {
  // The name is also written into "changeSprite", so each piece drives its own picture switch,
  // while both pieces share the tool, the holder, the line and the two particle objects. The scale
  // of 0.6 differs from both snap scales, 1 and 0.3, so a snap that left the scale alone would be
  // noticed.
  auto piece = [&](const std::string& name, float x) {
    return R"({"name": ")" + name + R"(", "position": [)" + std::to_string(x) + R"(, -2, 0], "scale": 0.6,
      "components": [{"type": "Sprite", "image": "art/hanging/dress-0.svg", "layer": "Layer3", "order": 7},
                     {"type": "ChangeSprite", "sprites": ["art/hanging/dress-0.svg", "art/hanging/dress-1.svg",
                                                          "art/hanging/dress-2.svg", "art/hanging/dress-3.svg"]},
                     {"type": "Collider"},
                     {"type": ")" + kind + R"(", "reference": "Figure", "changeSprite": ")" + name + R"(:ChangeSprite",
                      "chay": "Chay:MoveAndTouchChay", "gameObj": "Holder", "endPosition": "Line", "clothe": "@Hung",
                      "sound": "sounds/pop.ogg", "colliderSound": "sounds/snap.ogg",
                      "particle1": "P1:Particles", "particle2": "P2:Particles"}]})";
  };
  // "Hung" is the template that "clothe" refers to, and a hang adds a copy of it to the line. The
  // fillers stand in for earlier hangs, so a test can begin just short of the count it needs.
  return std::string(R"({"templates": [{"name": "Hung"}], "objects": [)") + hangingtest::kCamera + ", " +
         figure("Figure", 6, 4) + R"(,
    {"name": "Line", "position": [0, 3, 2], "components": [{"type": "Collider", "size": [14, 1.2]}],
     "children": [)" + fillers(lineChildren) + R"(]},
    {"name": "Holder", "position": [-0.01295218, -1.976432, -1],
     "components": [{"type": "Sprite", "image": "art/hanging/holder.svg", "layer": "Layer1"},
                    {"type": "Collider", "size": [3.8, 1.75], "offset": [0, -0.449]},
                    {"type": "ClothesCollider", "reference": "Figure", "chay": "Chay:MoveAndTouchChay", "gameObj": "Line"}]},
    {"name": "P1", "components": [{"type": "Particles", "rate": 10}]},
    {"name": "P2", "components": [{"type": "Particles", "rate": 10}]},
    {"name": "Work", "components": [{"type": "Animator"}]},
    {"name": "Chay", "position": [4, 1, -2],
     "components": [{"type": "Sprite", "image": "art/hanging/tool-0.svg", "layer": "Layer5"},
                    {"type": "Collider", "size": [1.4, 1]},
                    {"type": "MoveAndTouchChay", "gameObj": "Holder", "reference": "Figure", "particleCollider": "P1",
                     "animatorThis": "Work:Animator"}]},
    )" + piece("Left", -5) + ", " + piece("Right", 5) + "]}";
}

// The holder's area is centred at y -1.976 - 0.449 = -2.425 and reaches 0.875 up and down, so its
// top edge is near -1.55. This point lies just inside it.
const engine::Vec2 kBoard{0, -1.6f};

/// The left piece onto the holder, then the tool's work marked done.
void snapLeftAndFinish(HeadlessWorld& w) {
  // A failed ASSERT leaves only this helper, and the calling test runs on. Callers look up
  // "Holder/Left" next, which exists only if the snap worked.
  w.drag({-5, -2}, kBoard, 10);
  ASSERT_EQ(w.obj("Holder").childCount(), 1);
  // The flag is set by hand in place of playing the tool's work. The step after it is needed
  // because the pieces react in their per-frame code, where the picture becomes 2 and the piece
  // moves to z -6.
  w.get<MoveAndTouchChay>("Chay").onFolding = true;
  w.step();
}

}  // namespace

TEST(LinePiece, ReleasedAwayItGlidesHomeAt30PerSecondAndLiesOnLayer3OnlyOnArrival) {
  HeadlessWorld w;
  w.loadText(hangingScene("ClothesOnLine"));
  w.step();
  engine::Object& piece = w.obj("Left");
  auto& d = w.get<engine::SpriteDrawing>("Left");
  hangingtest::pressAndDrag(w, {-5, -2}, {-5, 2}, 4);
  EXPECT_EQ(d.layer, "Layer5");
  EXPECT_EQ(d.order, 7);
  w.release({-5, 2});
  // At 60 frames a second, 30 units a second is 0.5 a frame. The way from y 2 to -2 thus takes
  // eight frames: 1.5 in the release frame, -1.5 after six more, and home on the next.
  EXPECT_FLOAT_EQ(piece.position().y, 1.5f);  // 0.5 units in the release frame
  w.step(6);
  // One frame short of home the piece must still be on the dragging layer. The layer changes on
  // arrival, not on release.
  EXPECT_EQ(d.layer, "Layer5");
  EXPECT_FLOAT_EQ(piece.position().y, -1.5f);
  w.step();
  EXPECT_TRUE(engine::samePosition(piece.position(), {-5, -2, 0}));
  EXPECT_EQ(d.layer, "Layer3");
  EXPECT_EQ(d.order, 7);
  EXPECT_FALSE(w.get<game::ClothesOnLine>("Left").gliding);
}

TEST(LinePiece, SnapsOntoTheHolderAtTheFixedPlaceWithTheScaleOfItsKind) {
  struct Case {
    const char* kind;
    engine::Vec3 scale;
  };
  for (Case c : {Case{"ClothesOnLine", {1, 1, 1}}, Case{"BowOnLine", {0.3f, 0.3f, 1}}}) {
    SCOPED_TRACE(c.kind);
    HeadlessWorld w;
    w.loadText(hangingScene(c.kind));
    w.step();
    engine::Object& piece = w.obj("Left");
    w.drag({-5, -2}, kBoard, 10);
    EXPECT_EQ(piece.parent(), &w.obj("Holder"));
    EXPECT_TRUE(engine::samePosition(piece.position(), LinePiece::kSnapPlace));
    EXPECT_TRUE(engine::samePosition(piece.worldScale(), c.scale));
    // The snapped piece is now a child of the holder, so lookups by path need "Holder/Left". The
    // reference taken before the drag stays usable because the same object was moved under a new
    // parent.
    EXPECT_EQ(w.get<ChangeSprite>("Holder/Left").state, 1);
    EXPECT_EQ(w.get<engine::Animator>("Figure").state, 1);
    EXPECT_FLOAT_EQ(w.obj("Figure").position().x, -0.5f);
    EXPECT_FLOAT_EQ(w.obj("Figure").position().y, 0);  // from the press; the snap keeps y
    EXPECT_EQ(w.audio.countPlays("sounds/snap.ogg"), 1u);
    EXPECT_FALSE(w.obj("Holder").find<engine::Collider>()->trigger) << "cleared on release";
    // The contact area follows the drawn picture (at the piece's own scale, as set each frame).
    engine::Vec2 drawn = w.get<engine::SpriteDrawing>("Holder/Left").boundsSize();
    engine::Vec2 area = piece.find<engine::Collider>()->size;
    EXPECT_FLOAT_EQ(area.x, drawn.x);
    EXPECT_FLOAT_EQ(area.y, drawn.y);
  }
}

TEST(LinePiece, WhileTheHolderHoldsAPieceAnotherPieceNeitherMovesNorGlides) {
  HeadlessWorld w;
  w.loadText(hangingScene("ClothesOnLine"));
  w.step();
  w.drag({-5, -2}, kBoard, 10);
  // The pointer stays down after this call, so the position check below sees the piece in
  // mid-drag. The release further down then shows that no glide home is started either.
  hangingtest::pressAndDrag(w, {5, -2}, {2, 0}, 6);
  EXPECT_TRUE(engine::samePosition(w.obj("Right").position(), {5, -2, 0}));
  // The press itself still counts: the sound, the figure's state 1 at (1.5, 0).
  EXPECT_EQ(w.audio.countPlays("sounds/pop.ogg"), 2u);
  EXPECT_EQ(w.get<engine::Animator>("Figure").state, 1);
  EXPECT_FLOAT_EQ(w.obj("Figure").position().x, 1.5f);
  EXPECT_FLOAT_EQ(w.obj("Figure").position().y, 0);
  w.release({2, 0});
  EXPECT_FALSE(w.get<game::ClothesOnLine>("Right").gliding);
}

TEST(LinePiece, WorkedPieceIsDrawnInFrontAndAPressReadiesItByKind) {
  struct Case {
    const char* kind;
    int pictureBefore;  // what the holder's picture switch shows in the frame of the press
    int pictureAfter;   // after the press frame (whose per-frame step sets 2 unless it shows 3)
    std::vector<std::string> lines;
  };
  // For ClothesOnLine the press moves on to picture 3 only from 2. From 1 it logs the 1, and the
  // frame's own step then sets 2. BowOnLine goes to 3 from either picture and logs nothing.
  const Case cases[] = {
      {"ClothesOnLine", 2, 3, {"#################", "3"}},
      {"ClothesOnLine", 1, 2, {"#################", "1"}},
      {"BowOnLine", 2, 3, {}},
      {"BowOnLine", 1, 3, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " showing " + std::to_string(c.pictureBefore));
    HeadlessWorld w;
    w.loadText(hangingScene(c.kind));
    w.step();
    snapLeftAndFinish(w);
    engine::Object& piece = w.obj("Holder/Left");
    auto& pictures = w.get<ChangeSprite>("Holder/Left");
    EXPECT_EQ(pictures.state, 2);
    EXPECT_FLOAT_EQ(piece.position().z, -6);
    EXPECT_EQ(w.countLogged("sdasdas"), 2u);  // by each piece of the scene, in the one frame so far
    // The finished work has already set 2, so the case's picture is written over it straight
    // before the press. A step in between would turn a 1 back into 2.
    pictures.state = c.pictureBefore;
    w.clearLog();
    const engine::Vec2 onPiece{LinePiece::kSnapPlace.x, LinePiece::kSnapPlace.y};
    w.press(onPiece);
    EXPECT_EQ(pictures.state, c.pictureAfter);
    std::vector<std::string> pressLines;
    // Every piece writes "sdasdas" in its per-frame code, so those lines are dropped to leave what
    // the press itself logged.
    for (auto& l : w.log())
      if (l != "sdasdas") pressLines.push_back(l);
    EXPECT_EQ(pressLines, c.lines);
    EXPECT_TRUE(w.obj("Holder").find<engine::Collider>()->trigger);
    // A piece that reaches picture 3 comes back from z -6 to 0. The case that stays at 2 is left
    // out because it is not readied.
    if (c.pictureAfter == 3) {
      EXPECT_FLOAT_EQ(piece.position().z, 0);
    }
    w.release(onPiece);
    // The holder's area is a trigger only while the press on the piece lasts.
    EXPECT_FALSE(w.obj("Holder").find<engine::Collider>()->trigger);
  }
}

TEST(LinePiece, HangsCountTheLineChildrenAndTheEighthCompletes) {
  struct Case {
    const char* kind;
    int lineBefore;
    bool sound;          // the hang sound and the figure's cheer at (0, -1)
    bool particles;
    bool switchedOff;    // "Chay" and the figure
  };
  // The count that matters is the one after the hang, lineBefore + 1. Going from 5 to 6 cheers, 6
  // to 7 does nothing, and 7 to 8 completes. Starting from 9 completes as well, so the test is for
  // eight or more, not exactly eight. The last BowOnLine case plays the particles but switches
  // nothing off.
  const Case cases[] = {
      {"ClothesOnLine", 5, true, false, false},  {"ClothesOnLine", 6, false, false, false},
      {"ClothesOnLine", 7, false, true, true},   {"ClothesOnLine", 9, false, true, true},
      {"BowOnLine", 6, false, false, false},     {"BowOnLine", 7, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " onto " + std::to_string(c.lineBefore));
    HeadlessWorld w;
    w.loadText(hangingScene(c.kind, c.lineBefore));
    w.step();
    snapLeftAndFinish(w);
    auto& holder = w.get<ClothesCollider>("Holder");
    // The snap onto the holder has already played this sound once, so the count is taken here and
    // only the difference belongs to the hang.
    std::size_t snaps = w.audio.countPlays("sounds/snap.ogg");
    // The snap left the figure at x -0.5. Moving it away makes the later x tell who placed it
    // last: 0 for the cheer, 4 for the press on the holder.
    w.obj("Figure").setPositionXY(6, 4);
    // The press lands in the holder's area, which reaches 1.9 to either side of its centre, and so
    // carries the holder with the piece on it. The line's area spans y 2.4 to 3.6. The checks that
    // follow run before the release, since the hang happens on contact during the drag.
    hangingtest::pressAndDrag(w, {1.5f, -2.6f}, {1.5f, 3.0f}, 14);
    EXPECT_EQ(w.obj("Line").childCount(), c.lineBefore + 1);
    EXPECT_EQ(w.obj("Line").children().back()->name(), "Hung(Clone)");
    EXPECT_TRUE(engine::samePosition(w.obj("Holder").position(), holder.home)) << "jumps home at once";
    EXPECT_EQ(w.tryObj("Holder/Left"), nullptr);
    EXPECT_EQ(w.audio.countPlays("sounds/snap.ogg") - snaps, c.sound ? 1u : 0u);
    // A completing ClothesOnLine hang switches the figure off, and this lookup still finds an
    // inactive object.
    engine::Object& fig = *w->findPath("Figure");
    EXPECT_EQ(fig.find<engine::Animator>()->state, c.sound ? 2 : 0);
    EXPECT_FLOAT_EQ(fig.position().x, c.sound ? 0.0f : 4.0f);  // 4: where the holder's press sent it
    EXPECT_EQ(w.get<engine::Particles>("P2").isPlaying(), c.particles);
    EXPECT_EQ(fig.activeSelf(), !c.switchedOff);
    EXPECT_EQ(w->findPath("Chay")->activeSelf(), !c.switchedOff);
    w.release({1.5f, 3.0f});
    w.step(3);
    // The pointer was still down when the holder jumped home. Releasing it and running some frames
    // must not pull the holder away again.
    EXPECT_TRUE(engine::samePosition(w.obj("Holder").position(), holder.home));
    EXPECT_FALSE(w.get<MoveAndTouchChay>("Chay").onFolding) << "the empty holder lowers the flag";
  }
}

TEST(LinePiece, TheFigureStartsWhereTheLastPieceToStartPutsIt) {
  struct Case {
    const char* kind;
    engine::Vec2 start;
  };
  for (Case c : {Case{"ClothesOnLine", {0.5f, -0.5f}}, Case{"BowOnLine", {0, -1}}}) {
    SCOPED_TRACE(c.kind);
    HeadlessWorld w;
    w.loadText(hangingScene(c.kind));
    // One frame is enough for the pieces to start. The scene puts the figure at (6, 4), so the
    // position found below was written by a piece.
    w.step();
    EXPECT_FLOAT_EQ(w.obj("Figure").position().x, c.start.x);
    EXPECT_FLOAT_EQ(w.obj("Figure").position().y, c.start.y);
    EXPECT_FLOAT_EQ(w.obj("Figure").position().z, 3);
    EXPECT_EQ(w.get<engine::Animator>("Figure").state, 2);
    EXPECT_FALSE(w.get<engine::Particles>("P1").isPlaying());
    // The scene gives neither particle object a layer or an order, so these values are set by the
    // pieces when they start.
    EXPECT_EQ(w.get<engine::Particles>("P1").layer, "Layer5");
    EXPECT_EQ(w.get<engine::Particles>("P2").order, 10);
  }
}
