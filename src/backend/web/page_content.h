#pragma once
// The page's answer to "has this scene's content arrived" (engine/content_wait.h): the page
// downloads the content in packages (page/boot.js) and knows which packages each scene needs.
#include "backend/web/page_calls.h"
#include "engine/content_wait.h"

namespace engine::web {

class PageContent : public ContentArrival {
 public:
  bool sceneArrived(const std::string& scene) const override { return ld_content_scene_arrived(scene.c_str()) != 0; }
  /// The size of the file at `path` while it is on its way (the sounds come after the first
  /// frame: MixerAudio::setFilesComing), else -1.
  static long fileComing(const std::string& path) { return long(ld_content_file_coming(path.c_str())); }
};

}  // namespace engine::web
