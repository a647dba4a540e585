// Real fingers on a page, through the DevTools protocol (Input.dispatchTouchEvent): each call
// sends every finger still on the screen, so Chromium dispatches the touches that changed.
// Positions are page (CSS) pixels, rounded to whole pixels as a touch screen reports them.
export class Fingers {
  constructor(cdp) {
    this.cdp = cdp;
    this.down = new Map(); // id -> [x, y]
  }

  #points(ids = [...this.down.keys()]) {
    return ids.map((id) => {
      const [x, y] = this.down.get(id);
      return { id, x, y, radiusX: 6, radiusY: 6, force: 1 };
    });
  }
  #send(type, touchPoints) {
    return this.cdp.send("Input.dispatchTouchEvent", { type, touchPoints });
  }

  async press(id, [x, y]) {
    this.down.set(id, [Math.round(x), Math.round(y)]);
    await this.#send("touchStart", this.#points());
  }
  /// Whether moving finger `id` to [x, y] takes it out of the pixel it is in (the browser
  /// reports no move within it).
  moves(id, [x, y]) {
    const [px, py] = this.down.get(id);
    return Math.round(x) !== px || Math.round(y) !== py;
  }
  async move(id, [x, y]) {
    if (!this.moves(id, [x, y])) return;
    this.down.set(id, [Math.round(x), Math.round(y)]);
    await this.#send("touchMove", this.#points());
  }
  /// Lifts one finger; the others stay where they are.
  async lift(id) {
    const points = this.#points([id]);
    this.down.delete(id);
    await this.#send("touchEnd", points);
  }
  /// The browser takes every finger away (a palm rejected, a system gesture).
  async cancel() {
    this.down.clear();
    await this.#send("touchCancel", []);
  }
}

/// A phone's system back button: a step back in the page's history.
export const backButton = (page) => page.evaluate(() => history.back());
