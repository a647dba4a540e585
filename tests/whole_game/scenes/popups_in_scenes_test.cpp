// Home's popups as shipped (the grown-ups' privacy popup, the big promotion): the back key
// closes the uppermost one before the quit dialog may open, and a tap on the dimmed veil
// beside the card closes it while a tap on the card does not.
#include <gtest/gtest.h>

#include <string>

#include "support/headless_world.h"

using testsupport::HeadlessWorld;

namespace {

struct Opened {
  const char* name;
  const char* root;   ///< the popup's object
  const char* close;  ///< its close button
};

const Opened kPrivacy{"the privacy popup", "PrivacyCorner/Privacy", "PrivacyCorner/Privacy/Close"};
const Opened kPromotion{"the promotion", "PromoPopup", "PromoPopup/Close"};

/// Home with both popups open, the privacy popup opened last (uppermost). Loaded without the
/// first scene's service object, the promotion stays open as the file places it: its own
/// decision needs the network (tests/promo), its veil and keys do not.
void homeWithBothOpen(HeadlessWorld& w) {
  w.loadScene("Home");
  w.step();
  w.obj(kPrivacy.root).setActive(true);  // what the shield's TriggerButtons(0) does
  w.step();
  ASSERT_TRUE(w.obj(kPromotion.root).activeInScene());
  ASSERT_TRUE(w.obj(kPrivacy.root).activeInScene());
}

bool open(HeadlessWorld& w, const Opened& p) {
  engine::Object* o = w.tryObj(p.root);  // the promotion removes itself when closed
  return o && o->activeInScene();
}

engine::Vec2 at(HeadlessWorld& w, const std::string& path) {
  engine::Vec3 p = w.obj(path).position();
  return {p.x, p.y};
}

}  // namespace

TEST(PopupsInScenes, TheBackKeyClosesTheUppermostPopupFirstThenTheQuitDialogOpens) {
  HeadlessWorld w;
  homeWithBothOpen(w);
  w.back();
  EXPECT_FALSE(open(w, kPrivacy));
  EXPECT_TRUE(open(w, kPromotion));
  EXPECT_FALSE(w.obj("DialogQuit").activeSelf());
  w.back();
  w.step();
  EXPECT_FALSE(open(w, kPromotion));
  EXPECT_FALSE(w.obj("DialogQuit").activeSelf()) << "no dialog over an open popup";
  w.back();
  EXPECT_TRUE(w.obj("DialogQuit").activeSelf());
  w.back();
  EXPECT_FALSE(w.obj("DialogQuit").activeSelf());
  EXPECT_EQ(w->timeScale(), 1);
}

TEST(PopupsInScenes, ATapBesideTheCardClosesItATapOnTheCardDoesNot) {
  for (const Opened* popup : {&kPrivacy, &kPromotion}) {
    const Opened& p = *popup;
    SCOPED_TRACE(p.name);
    HeadlessWorld w;
    homeWithBothOpen(w);
    if (popup == &kPromotion) w.obj(kPrivacy.root).setActive(false);  // the promotion alone
    const engine::Vec2 close = at(w, p.close);
    w.tap({close.x - 2.5f, close.y - 1.2f});  // on the card, on no button
    w.step();
    EXPECT_TRUE(open(w, p)) << "a tap on the card";
    w.tap({-7.9f, -4.7f});  // the view's lower left corner, beside the card
    w.step();
    EXPECT_FALSE(open(w, p)) << "a tap beside the card";
    EXPECT_FALSE(w.obj("DialogQuit").activeSelf());
  }
}
