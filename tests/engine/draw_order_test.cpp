// What a frame shows, in which order: layer, then order within the layer, then depth
// (further first), then hierarchy order; screen texts over everything; what is not drawn.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/headless_world.h"

using testsupport::HeadlessWorld;

namespace {

/// One object at x = `x` with a star sprite; `extra` are more sprite keys.
std::string star(int x, const std::string& extra, float z = 0, const std::string& more = "") {
  return R"({"name": "S)" + std::to_string(x) + R"(", "position": [)" + std::to_string(x) + ", 0, " + std::to_string(z) +
         R"(], "components": [{"type": "Sprite", "image": "art/common/star.svg")" + (extra.empty() ? "" : ", ") + extra +
         "}" + more + "]}";
}

/// The x of each item (sprites by centre, texts by position), back to front.
std::vector<float> order(HeadlessWorld& w) {
  engine::DrawList list;
  w->drawList(list);
  std::vector<float> xs;
  for (auto& it : list.items)
    xs.push_back(it.kind == engine::DrawItem::Kind::Sprite ? it.sprite.centre.x
                                                           : (it.text.screenSpace ? 100.0f : it.text.position.x));
  return xs;
}

}  // namespace

TEST(DrawList, LayerThenOrderThenDepthThenHierarchy) {
  struct Case {
    const char* name;
    std::vector<std::string> objects;
    std::vector<float> backToFront;
  };
  const Case cases[] = {
      {"layers stack as the project lists them",
       {star(1, R"("layer": "Interface")"), star(2, R"("layer": "Background")"), star(3, R"("layer": "Layer3")"),
        star(4, R"("layer": "Layer1")"), star(5, R"("layer": "Default")")},
       {2, 5, 4, 3, 1}},
      {"the layer beats the order", {star(1, R"("layer": "Layer1", "order": -50)"), star(2, R"("order": 50)")}, {2, 1}},
      {"larger order in front", {star(1, R"("order": 2)"), star(2, R"("order": -1)"), star(3, "")}, {2, 3, 1}},
      {"the order beats the depth", {star(1, R"("order": 1)", 9), star(2, "", -9)}, {2, 1}},
      {"further depth behind", {star(1, "", -1), star(2, "", 3), star(3, "", 0)}, {2, 3, 1}},
      {"same keys: hierarchy order", {star(3, ""), star(1, ""), star(2, "")}, {3, 1, 2}},
      {"an unknown layer sorts as Default",
       {star(1, R"("layer": "Nope", "order": 1)"), star(2, R"("layer": "Background", "order": 5)"),
        star(3, R"("layer": "Layer1", "order": -5)"), star(4, R"("order": 0)")},
       {2, 4, 1, 3}},
      {"world texts and particles take part; screen texts come last",
       {R"({"name": "T", "position": [7, 0], "components": [{"type": "Label", "text": "hi", "layer": "Layer2"}]})",
        R"({"name": "U", "components": [{"type": "ScreenText", "text": "top"}]})", star(1, R"("layer": "Layer4")"),
        star(2, R"("layer": "Layer1")")},
       {2, 7, 1, 100}},
      {"not drawn: disabled, inactive, hidden by the animation, no picture",
       {star(1, R"("enabled": false)"), star(2, "", 0, R"(, {"type": "Animator", "clips": {"default": {"hidden": true}}})"),
        R"({"name": "Off", "active": false, "components": [{"type": "Sprite", "image": "art/common/star.svg"}]})",
        R"({"name": "Empty", "components": [{"type": "Sprite"}]})", star(3, "")},
       {3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string objects;
    for (auto& o : c.objects) objects += (objects.empty() ? "" : ",") + o;
    HeadlessWorld w;
    w.loadText(R"({"objects": [{"name": "Main Camera", "position": [0, 0, -10], "components": [{"type": "Camera"}]},)" +
               objects + "]}");
    w.step();  // animation states apply in the frame
    EXPECT_EQ(order(w), c.backToFront);
  }
}

TEST(DrawList, SpritesSitWhereTheirObjectsAreAtTheirPictureSizeTimesScale) {
  HeadlessWorld w;
  w.loadText(R"({"objects": [
    {"name": "Main Camera", "position": [1, 2, -10], "components": [{"type": "Camera", "halfHeight": 4, "aspect": 1.5}]},
    {"name": "Parent", "position": [2, 1], "scale": 2, "children": [
      {"name": "Kid", "position": [1, 0.5], "scale": [1.5, -1], "components": [{"type": "Sprite", "image": "art/common/star.svg"}]}]}]})");
  w.step();
  engine::DrawList list;
  w->drawList(list);
  EXPECT_FLOAT_EQ(list.camera.centre.x, 1);
  EXPECT_FLOAT_EQ(list.camera.centre.y, 2);
  EXPECT_FLOAT_EQ(list.camera.halfHeight, 4);
  EXPECT_FLOAT_EQ(list.camera.aspect, 1.5f);
  ASSERT_EQ(list.items.size(), 1u);
  const auto& s = list.items[0].sprite;
  EXPECT_EQ(s.image.path, "art/common/star.svg");
  EXPECT_FLOAT_EQ(s.centre.x, 4);  // 2 + 1 × 2
  EXPECT_FLOAT_EQ(s.centre.y, 2);  // 1 + 0.5 × 2
  // star.svg is 64 × 64 px = 0.64 units; world scale (3, -2): mirrored upside down.
  EXPECT_FLOAT_EQ(s.size.x, 0.64f * 3);
  EXPECT_FLOAT_EQ(s.size.y, 0.64f * -2);
}

namespace {

/// What the frame shows, back to front: sprites as "S<x>", texts by their text.
std::vector<std::string> shown(HeadlessWorld& w) {
  engine::DrawList list;
  w->drawList(list);
  std::vector<std::string> out;
  for (auto& it : list.items)
    out.push_back(it.kind == engine::DrawItem::Kind::Sprite ? "S" + std::to_string(int(it.sprite.centre.x)) : it.text.text);
  return out;
}

/// An on-top object "Name" holding a star at x = `x` on the furthest layer and a screen text.
std::string onTop(const std::string& name, int x, bool active = true) {
  return R"({"name": ")" + name + R"(", "active": )" + (active ? "true" : "false") +
         R"(, "position": [0, 0, 3], "components": [{"type": "OnTop"}], "children": [)" +
         star(x, R"("layer": "Background", "order": -9)", 5) + R"(, {"name": "T", "components": [{"type": "ScreenText", "text": ")" +
         name + R"("}]}]})";
}

}  // namespace

TEST(DrawList, OnTopHierarchiesLieOverEverythingElseTheLastOpenedUppermost) {
  HeadlessWorld w;
  w.loadText(R"({"objects": [{"name": "Main Camera", "position": [0, 0, -10], "components": [{"type": "Camera"}]},)" +
             onTop("A", 1) + "," + star(9, R"("layer": "Overlay", "order": 99)", -9) +
             R"(, {"name": "Hud", "components": [{"type": "ScreenText", "text": "hud"}]},)" + onTop("B", 2, false) + "]}");
  w.step();
  // Whatever its layer, order and depth, A's star and text lie over the scene's own.
  EXPECT_EQ(shown(w), (std::vector<std::string>{"S9", "hud", "S1", "A"}));
  w.obj("B").setActive(true);
  w.step();
  EXPECT_EQ(shown(w), (std::vector<std::string>{"S9", "hud", "S1", "A", "S2", "B"}));
  w.obj("A").setActive(false);
  w.obj("A").setActive(true);  // opened again: uppermost
  w.step();
  EXPECT_EQ(shown(w), (std::vector<std::string>{"S9", "hud", "S2", "B", "S1", "A"}));
}
