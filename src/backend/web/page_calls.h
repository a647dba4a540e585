#pragma once
// The page's side of the web backend (web_library.js, linked with --js-library): plain C
// calls into the page's JavaScript. Texts are UTF-8, NUL-terminated; a text written into a
// buffer is cut to fit `cap` bytes, NUL included.
extern "C" {

// ---- Downloads (fetch) ----
int ld_fetch_open();
void ld_fetch_close(int handle);
/// 1 with the URL's lower-case scheme and its form without credentials written, 0 when the
/// page's URL parser refuses it.
int ld_fetch_parse(const char* url, char* scheme, int schemeCap, char* clean, int cleanCap);
/// 1 once the fetch is under way, 0 when the page has no fetch.
int ld_fetch_start(int handle, double id, const char* url, double maxBytes, int httpsOnly, double connectMs,
                   double totalMs, double lowSpeedBytesPerSecond, double lowSpeedSeconds);
void ld_fetch_cancel(int handle, double id);
int ld_fetch_busy(int handle);
/// The oldest ended transfer not taken yet: its body's size in bytes, with its id, end
/// (HttpOutcome::End), status and the size of its detail text written; -1 when there is none.
int ld_fetch_peek(int handle, double* id, int* end, int* status, int* detailBytes);
/// Takes that transfer: its body into `body` (the size peek gave), its detail into `detail`.
void ld_fetch_take(int handle, char* body, char* detail, int detailCap);

// ---- Stored settings (IndexedDB; read before the program starts) ----
/// 0 nothing kept, 1 read, 2 unreadable; the size in bytes of the text (read) or of the reason
/// (unreadable) goes to *bytes.
int ld_settings_state(int* bytes);
/// The text read (state 1) or the reason it could not be (state 2).
void ld_settings_text(char* out, int cap);
/// Queues one write that replaces the kept text whole; 0 when the page cannot write (no
/// IndexedDB), with the reason in `why`.
int ld_settings_replace(const char* text, char* why, int whyCap);
/// Keeps `text` under `name` beside the settings; 0 as above.
int ld_settings_keep_aside(const char* name, const char* text, char* why, int whyCap);

// ---- The page ----
/// Opens `url` in a new tab, without a way back to this page; 0 when the browser refused.
int ld_page_open_tab(const char* url);
/// navigator.onLine.
int ld_page_online();
/// The value of `name` in the page address's query, or "" (written into out, cut to cap).
int ld_page_query(const char* name, char* out, int cap);
/// The run is over (the game quit, the bot finished, or it failed: `why`, which starts with
/// "failed: " then); the page says so and offers to play again.
void ld_page_ended(const char* why);
/// One frame has been drawn (for the page's own and the tests' timing): `frame` counts them.
void ld_page_frame_drawn(double frame);
/// A scene has loaded (the scene trail the tests read).
void ld_page_scene(const char* name);

// ---- The content (downloaded in packages: page/boot.js) ----
/// 1 when every package the scene `name` needs is in the file system (or no package lists it).
int ld_content_scene_arrived(const char* name);
/// The size in bytes of the file at `path` (in the page's file system) while it is on its way
/// in a package no scene waits for; -1 when it is here already or will not come.
double ld_content_file_coming(const char* path);
}
