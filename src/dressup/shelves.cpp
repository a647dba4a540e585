#include "dressup/shelves.h"

#include "engine/log.h"

namespace game {

namespace {

/// One frame of a panel's slide: along its own axes, then held at the open limit, then at the
/// closed limit (y and depth kept). A panel that starts outside the limits lands on one at once.
void slide(engine::Object& panel, bool open, Vec3 translate, float seconds, float openX, float closedX) {
  panel.translateOwn(translate * (open ? seconds : -seconds));
  Vec3 p = panel.position();
  if (p.x >= openX) panel.setPosition({openX, p.y, p.z});
  p = panel.position();
  if (p.x <= closedX) panel.setPosition({closedX, p.y, p.z});
}

}  // namespace

// ---- ChangeContainer ----

void ChangeContainer::describe(engine::Describe<ChangeContainer>& d) {
  d.field("onMove", &ChangeContainer::onMove);
  d.state("translate", &ChangeContainer::translate);
}

void ChangeContainer::onFirstFrame() { translate = {2, 0, 0}; }

void ChangeContainer::onFrame() { slide(self(), onMove, translate, world().deltaTime(), kOpenX, kClosedX); }

// ---- TranslateContainer ----

void TranslateContainer::describe(engine::Describe<TranslateContainer>& d) {
  d.state("translate", &TranslateContainer::translate);
  d.field("selectItem", &TranslateContainer::selectItem);
}

void TranslateContainer::onFirstFrame() { translate = {4, 0, 0}; }

void TranslateContainer::onFrame() {
  slide(self(), selectItem->onTranslate, translate, world().deltaTime(), kOpenX, kClosedX);
}

// ---- SelectItem ----

void SelectItem::describe(engine::Describe<SelectItem>& d) {
  d.field("onTranslate", &SelectItem::onTranslate);
  d.field("container1", &SelectItem::container1);
  d.field("container2", &SelectItem::container2);
  d.field("container3", &SelectItem::container3);
}

void SelectItem::onPressed() {
  onTranslate = true;
  // A shelf among these that watches this very button ends up closed.
  container1->selectItem->onTranslate = false;
  container2->selectItem->onTranslate = false;
  container3->selectItem->onTranslate = false;
}

// ---- CreateSelectItem ----

void CreateSelectItem::describe(engine::Describe<CreateSelectItem>& d) {
  d.field("changeContainer", &CreateSelectItem::changeContainer);
}

void CreateSelectItem::onFirstFrame() { changeContainer->onMove = true; }

// ---- Up, Down ----

template <class B>
void BarButton::describeFields(engine::Describe<B>& d) {
  using Bar = Ref<ChangeContainer>;
  using Shelf = Ref<TranslateContainer>;
  d.template field<Bar>("changeContainer1", &B::changeContainer1);
  d.template field<Bar>("changeContainer2", &B::changeContainer2);
  d.template field<Bar>("changeContainer3", &B::changeContainer3);
  d.template field<Shelf>("container1", &B::container1);
  d.template field<Shelf>("container2", &B::container2);
  d.template field<Shelf>("container3", &B::container3);
  d.template field<Shelf>("container4", &B::container4);
  d.template field<Shelf>("container5", &B::container5);
  d.template field<Shelf>("container6", &B::container6);
  d.template field<Shelf>("container7", &B::container7);
  d.template field<Shelf>("container8", &B::container8);
  d.template field<Shelf>("container9", &B::container9);
  d.template field<Shelf>("container10", &B::container10);
  d.template field<Shelf>("container11", &B::container11);
}

void Up::describe(engine::Describe<Up>& d) { describeFields(d); }
void Down::describe(engine::Describe<Down>& d) { describeFields(d); }

void BarButton::onPressed() {
  changeContainer1->onMove = true;
  changeContainer2->onMove = false;
  changeContainer3->onMove = false;
  engine::logLine(engine::boolText(changeContainer1->onMove) + "  " + engine::boolText(changeContainer2->onMove));
  for (const Ref<TranslateContainer>* shelf : {&container1, &container2, &container3, &container4, &container5,
                                                &container6, &container7, &container8, &container9, &container10,
                                                &container11})
    (*shelf)->selectItem->onTranslate = false;
}

// ---- ButtonUp, ButtonDown ----

void ButtonUp::describe(engine::Describe<ButtonUp>& d) {
  d.field("check", &ButtonUp::chosen);
  d.field("btnDown", &ButtonUp::btnDown);
}

void ButtonUp::onPressed() {
  chosen = true;
  btnDown->chosen = false;
}

void ButtonDown::describe(engine::Describe<ButtonDown>& d) {
  d.field("check", &ButtonDown::chosen);
  d.field("btnUp", &ButtonDown::btnUp);
}

void ButtonDown::onPressed() {
  chosen = true;
  btnUp->chosen = false;
}

}  // namespace game
