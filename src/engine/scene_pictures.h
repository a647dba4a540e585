#pragma once
// The content pictures a scene may draw, and at what size: what a renderer needs to make
// them ahead, before the scene shows them. Read from the objects as they stand (the running
// scene), or from a scene file built detached in a world of its own (the next scene).
#include <optional>
#include <string>
#include <vector>

#include "engine/draw_list.h"
#include "engine/math.h"

namespace engine {

class Object;
class SettingsStore;
class World;

/// One picture as some drawing of the scene shows it.
struct PictureUse {
  std::string path;              ///< content path ("art/washing/room-bg.svg")
  int imageWidth = 0, imageHeight = 0;
  PixelRect region;              ///< pixels of the image, origin at the lower left
  Vec2 size;                     ///< world size as drawn (every scale applied), may be negative
  /// Drawn in the scene's first frame: an enabled drawing of an object active as the scene
  /// loads, or, for a scene read as it will start, shown by its first moments (a popup that
  /// greets the player).
  bool atStart = false;
  /// Held by an object active as the scene loads (its drawing, animation frames, particles
  /// or picture fields): shown soon. The pictures of hidden objects and templates are not.
  bool onActive = false;
};

/// One text as a label or a screen text of the scene shows it (as it reads when the scene
/// loads: a text that code changes later is another text).
struct TextUse {
  TextItem item;  ///< as the draw list gives it; its position is not used
  bool atStart = false;   ///< as PictureUse
  bool onActive = false;
};

struct ScenePictures {
  std::string scene;
  CameraView camera;  ///< the scene's main camera as it loads
  /// Those drawn at the start first, then the others; each (path, region, size) once.
  std::vector<PictureUse> pictures;
  /// Those drawn at the start first, then the others.
  std::vector<TextUse> texts;
};

/// Every content picture that the hierarchies of `roots` and `templates` may draw, active or
/// not: sprite drawings (the pictures they hold, at their object's world scale), the frames of
/// animation clips (with the clip's scale), particle pictures (at their starting size) and the
/// pictures of behaviours' picture fields (at their own object's world scale); and the texts of
/// labels (at their object's world scale) and screen texts. Downloaded
/// pictures are not content and are left out. The camera is the first main camera of an
/// object active in the scene (the default view when there is none).
///
/// With `startingWith` (a scene built, no moment run yet, that will start with these stored
/// settings), an object that a behaviour of an active object shows in the scene's first
/// moments (its description's shownAtStart fields, under their conditions) counts as active
/// as the scene loads, and so does what it holds; a behaviour on such an object shows its
/// own in turn. Without it, activity is read as it stands (a running scene).
ScenePictures picturesOf(const std::vector<Object*>& roots, const std::vector<Object*>& templates,
                         const SettingsStore* startingWith = nullptr);

/// Builds scene `name` detached in `scratch` (no moment runs; its objects go before this
/// returns) and lists its pictures as the scene will start with `scratch`'s settings. `scratch` must not be a world that plays: building takes
/// object ids from it. nullopt, with `problem` set, when the scene does not load.
std::optional<ScenePictures> picturesOfSceneFile(World& scratch, const std::string& name, std::string* problem);

}  // namespace engine
