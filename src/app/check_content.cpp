/*
 * Checks the content in stages, without running a frame. Settings, scenes, banner overlaps, the
 * engine's own prefabs and replays come first, and a stage that fails there ends the check. The
 * later stages gather what they find, so one run prints it all before the exit code is chosen.
 * While scenes and prefabs are built, `names` and `files` take notes through one shared callback;
 * their verdicts are complete only after the last of these builds.
 */
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>

#include "app/banner_area_check.h"
#include "app/desktop_platform.h"
#include "app/exit_codes.h"
#include "app/file_check.h"
#include "app/name_check.h"
#include "app/runs.h"
#include "app/runtime.h"
#include "app/turn_picture.h"
#include "backend/headless/recording_audio.h"
#include "backend/test_ads/ad_overlay.h"
#include "engine/json_lite.h"
#include "engine/replay.h"
#include "engine/scene_loader.h"

namespace app {

int checkContent(const Options& o) {
  // Declared before `rt`, which is given a pointer to it, so it is destroyed after `rt`.
  engine::headless::RecordingAudio audio;
  Options quiet = o;
  if (quiet.dataDir.empty()) quiet.dataDir = "";  // a memory-only settings store is fine
  std::unique_ptr<Runtime> rt;
  try {
    rt = std::make_unique<Runtime>(quiet, &audio, desktopPlatform(/*reallyOpenLinks=*/false));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return kExitUsage;
  }
  auto scenes = rt->content->sceneNames();
  // An empty list is an error of its own, because the scene loops below would find nothing to fail
  // on.
  if (scenes.empty()) {
    std::fprintf(stderr, "%s: no scenes\n", (rt->contentDir + "/scenes").c_str());
    return kExitUsage;
  }
  NameCheck names(*rt->content, rt->world->registry());
  std::vector<std::string> codeFiles;
  // Pictures named in code appear in no scene, so their paths are handed to the file check
  // explicitly.
  for (const char* f : engine::test_ads::AdOverlayPictures::all()) codeFiles.emplace_back(f);
  for (const char* f : TurnPictures::all()) codeFiles.emplace_back(f);
  FileCheck files(*rt->content, std::move(codeFiles));
  // Used for scenes and for the separately placed prefabs alike, so what those prefabs refer to is
  // checked and noted too.
  auto inspect = [&](const engine::BuiltScene& b) {
    names.inspect(b);
    files.inspect(b);
  };
  for (const std::string& s : scenes) {
    std::string problem = engine::inspectBuiltScene(*rt->world, s, inspect);
    if (!problem.empty()) {
      std::fprintf(stderr, "%s\n", problem.c_str());
      return kExitUsage;
    }
  }
  if (auto under = interactiveUnderBanner(*rt->world, scenes); !under.empty()) {
    for (auto& p : under) std::fprintf(stderr, "%s\n", p.c_str());
    return kExitUsage;
  }
  // The grown-ups' gate and the picture of a scene waiting for its content are placed by the
  // engine, never by a scene: they are checked on their own.
  for (const char* placed : {engine::LinkGate::kPrefab, engine::ContentWait::kPrefab})
    if (std::string problem = engine::checkPrefabFile(*rt->world, placed, inspect); !problem.empty()) {
      std::fprintf(stderr, "%s\n", problem.c_str());
      return kExitUsage;
    }
  namespace fs = std::filesystem;
  std::error_code ec;
  // With `ec`, a missing replays folder gives an empty range instead of an exception, so content
  // without replays passes.
  for (auto& e : fs::directory_iterator(rt->contentDir + "/replays", ec)) {
    if (e.path().extension() != ".txt") continue;
    std::ifstream in(e.path());
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<engine::ReplayCommand> cmds;
    std::string err;
    // Replays are only parsed here, not played: a command that is well formed but finds no target
    // in its scene is not noticed.
    if (!engine::parseReplay(text, cmds, err)) {
      std::fprintf(stderr, "%s: %s\n", e.path().c_str(), err.c_str());
      return kExitUsage;
    }
  }
  // Every behaviour the game registers must have a place in some scene or prefab.
  std::set<std::string> used;
  // Gathers each string stored under a "type" key, at any depth of the raw JSON. Strings that are
  // not behaviour names land in the set too and match nothing below. The walk goes on into nested
  // values, so behaviours of child objects are counted.
  auto collect = [&](const std::string& dir) {
    for (auto& e : fs::recursive_directory_iterator(rt->contentDir + "/" + dir, ec)) {
      if (e.path().extension() != ".json") continue;
      std::ifstream in(e.path());
      std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      engine::JNode root;
      engine::JsonError err;
      // A file that does not parse adds no names, so a behaviour used only there is listed as
      // unused.
      if (!engine::parseJson(text, root, err)) continue;
      auto walk = [&](auto& self, const engine::JNode& n) -> void {
        if (n.isObject())
          for (auto& [k, v] : n.members) {
            if (k == "type" && v.isString()) used.insert(v.text);
            self(self, v);
          }
        else if (n.isArray())
          for (auto& i : n.items) self(self, i);
      };
      walk(walk, root);
    }
  };
  collect("scenes");
  collect("prefabs");
  // Names that do not resolve and missing files break the game: they always fail. Unused
  // behaviours and prefabs fail only a strict check.
  bool failed = false;
  std::vector<std::string> unused;
  for (auto& t : rt->world->registry().types())
    if (!used.count(t->name)) unused.push_back(t->name);
  if (!unused.empty()) {
    std::string list;
    for (auto& u : unused) list += (list.empty() ? "" : ", ") + u;
    std::fprintf(stderr, "behaviours no scene uses: %s\n", list.c_str());
    // Nothing has set `failed` yet, so plain assignment loses nothing; the steps below can only
    // turn it on.
    failed = o.strictContent;
  }
  for (const auto& list : {names.problems(), files.problems()})
    for (const std::string& p : list) {
      std::fprintf(stderr, "%s\n", p.c_str());
      failed = true;
    }
  // These lines are printed in either mode. With one unused prefab and no strict check, the run
  // prints its line, then "content ok", and returns kExitOk.
  for (const std::string& p : files.strictProblems()) {
    std::fprintf(stderr, "%s\n", p.c_str());
    failed = failed || o.strictContent;
  }
  if (failed) return kExitUsage;
  std::printf("content ok: %zu scenes\n", scenes.size());
  return kExitOk;
}

}  // namespace app
