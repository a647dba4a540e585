/*
 * Builds the JSON text of the washing scene that the tests hand to HeadlessWorld::loadText.
 * RigOptions carries the values a test may vary; rig() splices them into one long literal, and
 * thing() and pieces() supply the two loads. Components refer to each other by text, as
 * object:component, so renaming an object means changing its references here and the lookups in
 * the tests. Many positions are repeated as plain numbers in the tests and have to be changed
 * together with them.
 */
#pragma once
// A small washing scene with every part the behaviours reach and nothing else: two things
// (Thing1 at (-5, -3), Thing2 at (5, -3), depth -2), the opening at the origin, the door
// switch, the helper, the hint, "Nana", "Next", "Goalss", the completion marks, the power
// button with its four controllers, the cup and the tap. Pictures are the game's own.
// PowerOn's figure ("Figure") is not the things' helper, so each can be watched alone.
#include <string>

#include "support/headless_world.h"

namespace washingtest {

// The defaults give a scene where the first hint shows (3 children, limit 5), Thing1 can be
// carried (3 pieces, equal to its count) and the door is closed (0; 1 is open). Tests that pass no
// options depend on this.
struct RigOptions {
  int nanaChildren = 3;
  int thing1Pieces = 3;  // Thing1's `count` is 3
  int doorState = 0;
};

// The comma goes before each item but the first, so the result fits between JSON brackets as it
// stands. With n = 0 the string is empty, which leaves a valid empty list.
inline std::string repeat(const std::string& item, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += (i ? "," : "") + item;
  return out;
}

// Layer2 and order 3 are the resting values. Tests recognise a lifted piece by Layer4 and a sunk
// one by Layer1 with order 0, so the values here must differ from those.
inline std::string piece(int i) {
  return R"({"name": "P)" + std::to_string(i) + R"(", "components": [{"type": "Sprite", "layer": "Layer2", "order": 3}]})";
}

inline std::string pieces(int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += (i ? "," : "") + piece(i);
  return out;
}

// x is the starting place and so the home the thing glides back to; xContructor is the x of its
// hint place, whose y is fixed at -4. Each thing names the other as partner, and both share the
// helper, the hint, the opening and the completion marks.
inline std::string thing(const std::string& name, const std::string& partner, float x, float xContructor, int n) {
  return R"({"name": ")" + name + R"(", "position": [)" + std::to_string(x) + R"(, -3, -2],
     "components": [{"type": "Sprite", "enabled": false},
                    {"type": "Collider", "shape": "box", "size": [2, 1.6]},
                    {"type": "MoveThing", "gameObj": "Opening", "reference": "Helper", "goal": "Hint", "count": 3,
                     "changeAnimations": "Door:ChangeAnimation", "xPosition": -4, "yPosition": -1.5,
                     "xContructor": )" + std::to_string(xContructor) + R"(, "yContructor": -4,
                     "movething": ")" + partner + R"(:MoveThing", "myS": "sounds/cheer.ogg",
                     "finish1": "Finish1", "finish2": "Finish2"}],
     "children": [)" + pieces(n) + "]}";
}

/// The scene text. The power button comes before the things, as in the game's scene, so that
/// the things see a wash's end in the frame it happens.
inline std::string rig(const RigOptions& o = {}) {
  // The camera covers 5 units up and down and about 8.3 (5 * 1.6666666) to each side, so whatever
  // a test presses has to lie within that. The cup's Animator starts at 1, the state in which a
  // press pours. Keep moveThings in step with the animators list: Thing1 goes with WashA and
  // Thing2 with WashB.
  return R"({"objects": [
    {"name": "Main Camera", "position": [0, 0, -10], "components": [{"type": "Camera", "halfHeight": 5, "aspect": 1.6666666}]},
    {"name": "Opening", "position": [0, 0, 0.8], "components": [{"type": "Collider", "shape": "circle", "radius": 1}]},
    {"name": "Door", "position": [0, 0, 0],
     "components": [{"type": "Animator"}, {"type": "Collider", "shape": "circle", "radius": 1.3},
                    {"type": "ChangeAnimation", "state": )" + std::to_string(o.doorState) + R"(}]},
    {"name": "Helper", "position": [-4.5, -1, 0.5], "components": [{"type": "Animator"}]},
    {"name": "Hint", "position": [0, 4, 0], "components": [{"type": "Animator"}]},
    {"name": "Figure", "position": [2, -2, 0.3], "components": [{"type": "Animator"}]},
    {"name": "Nana", "children": [)" + repeat(R"({"name": "Dot"})", o.nanaChildren) + R"(]},
    {"name": "Run", "components": [{"type": "Animator"}]},
    {"name": "WashA", "components": [{"type": "Animator"}]},
    {"name": "WashB", "components": [{"type": "Animator"}]},
    {"name": "Powder", "components": [{"type": "Particles", "loop": true}]},
    {"name": "Display", "components": [{"type": "Label", "text": "--"}]},
    {"name": "Power", "position": [3, 3, -1],
     "components": [{"type": "Collider", "shape": "circle", "radius": 0.6},
                    {"type": "Sound", "clip": "sounds/machine-run.ogg", "loop": true},
                    {"type": "PowerOn", "animators": ["Run:Animator", "WashA:Animator", "WashB:Animator", "Door:Animator"],
                     "washingPowder": "Powder:Particles", "reference": "Figure", "xPosition": -3, "yPosition": -2,
                     "moveThings": ["Thing1:MoveThing", "Thing2:MoveThing"], "guiTexts": "Display:Label",
                     "cupDown": "Cup:CupDown", "colliderSound": "sounds/machine-start.ogg"}]},
    )" + thing("Thing1", "Thing2", -5, -5, o.thing1Pieces) + R"(,
    )" + thing("Thing2", "Thing1", 5, 5, 3) + R"(,
    {"name": "Flow", "components": [{"type": "Animator"}]},
    {"name": "Swirl", "position": [2, 2, 0.3]},
    {"name": "Cup", "position": [-3, 3, -1],
     "components": [{"type": "Sprite"},
                    {"type": "ChangeSprite", "sprites": ["art/washing/cup-0.svg", "art/washing/cup-1.svg", "art/washing/cup-2.svg"]},
                    {"type": "Animator", "state": 1},
                    {"type": "Collider", "shape": "box", "size": [1.2, 1.6]},
                    {"type": "CupDown", "changeThis": "Cup:ChangeSprite",
                     "animators": ["Cup:Animator", "Flow:Animator", "Run:Animator", "Door:Animator"],
                     "reference": "Swirl", "choose": "sounds/pour.ogg"}]},
    {"name": "Stream", "position": [1, 1, 0.5], "components": [{"type": "Animator"}]},
    {"name": "Splash", "components": [{"type": "Animator"}]},
    {"name": "Tub", "components": [{"type": "Animator"}]},
    {"name": "Tap", "position": [6, 1, -1],
     "components": [{"type": "Sprite"},
                    {"type": "ChangeSprite", "sprites": ["art/washing/tap-0.svg", "art/washing/tap-1.svg"]},
                    {"type": "Collider", "shape": "box", "size": [1.2, 1.2]},
                    {"type": "WashingWater", "changeOver": "Tap:ChangeSprite",
                     "animators": ["Stream:Animator", "Splash:Animator", "Tub:Animator"],
                     "reference": "Stream", "xPosition": 6.5, "yPosition": -1,
                     "choose": "sounds/click.wav", "colliderSound": "sounds/water.ogg"}]},
    {"name": "Next", "position": [7, 4, 0], "components": [{"type": "Sprite"}]},
    {"name": "Goalss", "position": [0, 3.7, 0], "components": [{"type": "Animator"}, {"type": "Sprite"}]},
    {"name": "Finish1", "components": [{"type": "Sprite"}]},
    {"name": "Finish2", "components": [{"type": "Sprite"}]}
  ]})";
}

}  // namespace washingtest
