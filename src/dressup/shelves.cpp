/*
 * Buttons only set flags, and the panels read those flags on their own frames and slide
 * accordingly. A bar holds its flag itself, while a shelf reads the flag of the category button it
 * refers to, so shelves sharing a button move together. Both kinds use one slide routine with
 * their own speed and limits. The page buttons form a separate pair whose flags are read by the
 * paged item icons.
 */
#include "dressup/shelves.h"

#include "engine/log.h"

namespace game {

namespace {

/// One frame of a panel's slide: along its own axes, then held at the open limit, then at the
/// closed limit (y and depth kept). A panel that starts outside the limits lands on one at once.
void slide(engine::Object& panel, bool open, Vec3 translate, float seconds, float openX, float closedX) {
  // Negative seconds reverse the same speed vector, so closing runs exactly as fast as opening.
  panel.translateOwn(translate * (open ? seconds : -seconds));
  Vec3 p = panel.position();
  // Catches the overshoot of the last step: a shelf at -2.05 moving 4 units/s for 0.02 s reaches
  // -1.97 and is put back to -2.
  if (p.x >= openX) panel.setPosition({openX, p.y, p.z});
  // Read again because the open limit may just have moved the panel. The limits work only while
  // closedX is less than openX.
  p = panel.position();
  if (p.x <= closedX) panel.setPosition({closedX, p.y, p.z});
}

}  // namespace

// ---- ChangeContainer ----

void ChangeContainer::describe(engine::Describe<ChangeContainer>& d) {
  d.field("onMove", &ChangeContainer::onMove);
  d.state("translate", &ChangeContainer::translate);
}

// Set in code at the start, so this replaces any speed held before.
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
  d.field("container1", &SelectItem::shelf1);
  d.field("container2", &SelectItem::shelf2);
  d.field("container3", &SelectItem::shelf3);
}

void SelectItem::onPressed() {
  // The flags cleared below belong to the buttons behind the three shelves, so any other shelf
  // watching one of those buttons closes too.
  onTranslate = true;
  // A shelf among these that watches this very button ends up closed.
  shelf1->selectItem->onTranslate = false;
  shelf2->selectItem->onTranslate = false;
  shelf3->selectItem->onTranslate = false;
}

// ---- CreateSelectItem ----

void CreateSelectItem::describe(engine::Describe<CreateSelectItem>& d) {
  d.field("changeContainer", &CreateSelectItem::bar);
}

// The order of first frames does not matter, since the bar's own onFirstFrame sets its speed and
// leaves this flag alone.
void CreateSelectItem::onFirstFrame() { bar->onMove = true; }

// ---- Up, Down ----

template <class B>
void BarButton::describeFields(engine::Describe<B>& d) {
  using Bar = Ref<ChangeContainer>;
  using Shelf = Ref<TranslateContainer>;
  // B is the concrete button type, so this one list gives Up and Down the same scene keys.
  d.template field<Bar>("changeContainer1", &B::bar1);
  d.template field<Bar>("changeContainer2", &B::bar2);
  d.template field<Bar>("changeContainer3", &B::bar3);
  d.template field<Shelf>("container1", &B::shelf1);
  d.template field<Shelf>("container2", &B::shelf2);
  d.template field<Shelf>("container3", &B::shelf3);
  d.template field<Shelf>("container4", &B::shelf4);
  d.template field<Shelf>("container5", &B::shelf5);
  d.template field<Shelf>("container6", &B::shelf6);
  d.template field<Shelf>("container7", &B::shelf7);
  d.template field<Shelf>("container8", &B::shelf8);
  d.template field<Shelf>("container9", &B::shelf9);
  d.template field<Shelf>("container10", &B::shelf10);
  d.template field<Shelf>("container11", &B::shelf11);
}

void Up::describe(engine::Describe<Up>& d) { describeFields(d); }
void Down::describe(engine::Describe<Down>& d) { describeFields(d); }

void BarButton::onPressed() {
  // If a scene names the same bar twice, the later assignment wins and that bar closes.
  bar1->onMove = true;
  bar2->onMove = false;
  bar3->onMove = false;
  engine::logLine(engine::boolText(bar1->onMove) + "  " + engine::boolText(bar2->onMove));
  // The list holds pointers because a braced list of references would copy each Ref.
  for (const Ref<TranslateContainer>* shelf : {&shelf1, &shelf2, &shelf3, &shelf4, &shelf5,
                                                &shelf6, &shelf7, &shelf8, &shelf9, &shelf10,
                                                &shelf11})
    (*shelf)->selectItem->onTranslate = false;
}

// ---- ButtonUp, ButtonDown ----

void ButtonUp::describe(engine::Describe<ButtonUp>& d) {
  d.field("check", &ButtonUp::chosen);
  d.field("btnDown", &ButtonUp::btnDown);
}

void ButtonUp::onPressed() {
  // The flag stays set after the press, so the icons keep applying page 0 on each frame until the
  // partner is pressed.
  chosen = true;
  btnDown->chosen = false;
}

void ButtonDown::describe(engine::Describe<ButtonDown>& d) {
  d.field("check", &ButtonDown::chosen);
  d.field("btnUp", &ButtonDown::btnUp);
}

void ButtonDown::onPressed() {
  chosen = true;
  // Clearing the partner keeps one page chosen at a time. Before any press both flags are as the
  // scene set them.
  btnUp->chosen = false;
}

}  // namespace game
