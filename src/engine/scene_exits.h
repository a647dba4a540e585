#pragma once
// The scenes a running scene can switch to next, read from what its behaviours register
// (registry.h): the scene fields (a scene switched to, or a scene reached through the
// loading screen, which is then the next one), the class-wide values that name a scene the
// code switches to (the loading screen's target), and the scenes the code switches to by a
// fixed name (those reached only through an operation count where something in the scene
// sends that operation to the behaviour's object). Used to prepare the next scene's pictures
// while this one runs; no list of scenes is written anywhere else.
#include <string>
#include <vector>

#include "engine/registry.h"

namespace engine {

class Object;

/// The scenes that the behaviours of `objects` (those active in the scene; the others are
/// skipped) can switch to, each once, in the order of the objects and, on one behaviour, its
/// scene fields, class-wide values (as `values` hold them now), then fixed scenes. Names are
/// as written: whether such a scene exists is the content check's matter. `skip` (the running
/// scene) is left out.
std::vector<std::string> scenesLeadingOn(const std::vector<Object*>& objects, const Registry& registry,
                                         ClassValues& values, const std::string& skip = "");

}  // namespace engine
