#pragma once
// Scenes the game's code switches to by a fixed name. Each behaviour that uses one declares it
// in its registration (`switchesTo`), so the content check can tell when the content lacks it.
namespace game::scenes {

/// The loading screen the navigation buttons go through (it paces the interstitial).
inline constexpr const char* kLoadingScreen = "AdmobLoading";
/// The fixed-name loading scene of GameManager.loadScreen.
inline constexpr const char* kLoading = "Loading";
inline constexpr const char* kHome = "Home";
inline constexpr const char* kIntro = "Intro";
inline constexpr const char* kHomeLoading = "HomeLoading";

}  // namespace game::scenes
