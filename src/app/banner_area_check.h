#pragma once
// A content rule: in a scene that shows the banner, nothing a child taps may lie under the
// banner's strip, where only a sliver of it would show and the banner would take the tap.
#include <string>
#include <vector>

namespace engine {
class World;
}

namespace app {

/// The largest share of the screen's height the top banner can take: the smart banner's
/// height over the screen's, at its worst screen height.
double bannerShareOfScreen();

/// For each scene of `scenes` whose camera's FullScreen enables the banner, one line per
/// interactive object (a Control, or a contact area beside a behaviour; active or not, as
/// the scene file places it) whose area reaches into the banner's strip at the top of the
/// main camera's view: "<file>: "<path>" reaches y <top> under the banner (from y <edge> up)".
/// Scenes that do not load are left to the load check.
std::vector<std::string> interactiveUnderBanner(engine::World& scratch, const std::vector<std::string>& scenes);

}  // namespace app
