/*
 * Exercises the settings store through its file: what gets written, what is read back, and what
 * happens when the file or its folder can't be used. The file tests open a store on a path in a
 * fresh TempFolder, then open the path again or look at the folder to see what reached the disk.
 * Log capture brackets the call being checked, so the number of captured lines belongs to that
 * call. Environment variables and the file size limit apply to the whole process, so the tests
 * that change them also put them back.
 */
#include "backend/desktop/settings_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <optional>

#include "engine/log.h"
#include "temp_folder.h"

namespace {

using engine::SettingsStore;
using settings_test::readFile;
using settings_test::TempFolder;
using settings_test::writeFile;
using Entries = std::vector<std::pair<std::string, std::string>>;

// compare() clips the range to the end of text, so a text shorter than the prefix gives false
// instead of reading past its end.
bool startsWith(const std::string& text, const std::string& prefix) { return text.compare(0, prefix.size(), prefix) == 0; }

TEST(SettingsStore, RoundTripAcrossRuns) {
  TempFolder folder;
  const std::string path = folder.file("new/data/settings.json");  // folders do not exist yet
  // The NUL is appended as a single char, because a literal converted to std::string would end at
  // it.
  const std::string tricky = std::string("line\n\"quoted\"\t\\ nul:") + '\0' + " end";
  {
    // The inner scope destroys this store before the path is opened again, so the values checked
    // afterwards can only come from the file.
    SettingsStore store = engine::desktop::openSettingsFile(path);
    EXPECT_EQ(store.path(), path);
    EXPECT_TRUE(store.entries().empty());
    EXPECT_TRUE(store.setInt("Sound", 0));
    EXPECT_TRUE(store.setInt("min", INT_MIN));
    EXPECT_TRUE(store.setInt("max", INT_MAX));
    EXPECT_TRUE(store.setText("toySelected", "toy 1"));
    EXPECT_TRUE(store.setText("ключ ü 🧦", tricky));
    EXPECT_TRUE(store.setText("", "empty key"));
    EXPECT_TRUE(store.setText("blank", ""));
    EXPECT_TRUE(store.setText("swap", "was a text"));
    EXPECT_TRUE(store.setInt("swap", 7));  // a value of the other type replaces it
    EXPECT_TRUE(store.setInt("gone", 1));
    EXPECT_TRUE(store.remove("gone"));
    // Removing a key that isn't there counts as success, since the wanted state already holds.
    EXPECT_TRUE(store.remove("never there"));
  }
  SettingsStore next = engine::desktop::openSettingsFile(path);
  // Entries come sorted by the bytes of their keys: the empty key first, upper case before lower
  // case, and the non-ASCII key last. Ints and texts share one list, with ints written in decimal.
  const Entries expected = {{"", "empty key"}, {"Sound", "0"},        {"blank", ""},
                            {"max", "2147483647"}, {"min", "-2147483648"}, {"swap", "7"},
                            {"toySelected", "toy 1"}, {"ключ ü 🧦", tricky}};
  EXPECT_EQ(next.entries(), expected);
  // The fallback differs from the stored value, so falling back can't pass for a successful read.
  EXPECT_EQ(next.getInt("min", 5), INT_MIN);
  EXPECT_EQ(next.getText("ключ ü 🧦", ""), tricky);

  // The documented file shape, private to the user.
  const auto doc = nlohmann::json::parse(readFile(path));
  EXPECT_EQ(doc["format"], 1);
  EXPECT_EQ(doc["ints"]["swap"], 7);
  EXPECT_EQ(doc["texts"]["toySelected"], "toy 1");
  // The old text must be gone from the file too, because a key present in both maps makes the
  // whole file count as corrupt on the next opening.
  EXPECT_FALSE(doc["texts"].contains("swap"));
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // The mask keeps only the permission bits; 0600 lets the owner read and write and gives group
  // and others nothing.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(folder.names(), std::vector<std::string>{"new"});
}

TEST(SettingsStore, HasAndFallbacksIncludingWrongType) {
  SettingsStore store;  // memory only
  EXPECT_EQ(store.path(), "");
  EXPECT_TRUE(store.setInt("n", 3));
  // The text looks like the int stored above, so a store that converted between types would return
  // 3 instead of the fallback in the wrong-type checks.
  EXPECT_TRUE(store.setText("t", "3"));

  EXPECT_TRUE(store.has("n"));
  EXPECT_TRUE(store.has("t"));
  EXPECT_FALSE(store.has("missing"));
  EXPECT_EQ(store.getInt("n", -1), 3);
  EXPECT_EQ(store.getText("t", "fb"), "3");
  EXPECT_EQ(store.getInt("missing", -1), -1);
  EXPECT_EQ(store.getText("missing", "fb"), "fb");
  EXPECT_EQ(store.getInt("t", -1), -1);     // a text is not read as an int
  EXPECT_EQ(store.getText("n", "fb"), "fb");  // nor an int as a text
  EXPECT_TRUE(store.remove("n"));
  EXPECT_FALSE(store.has("n"));
}

TEST(SettingsStore, EmptyPathIsMemoryOnly) {
  EXPECT_EQ(engine::desktop::settingsFileIn(""), "");
  // With no data folder the settings path is empty, and the store must still accept changes and
  // return them for as long as it lives.
  SettingsStore store = engine::desktop::openSettingsFile(engine::desktop::settingsFileIn(""));
  EXPECT_TRUE(store.setInt("n", 1));
  EXPECT_EQ(store.getInt("n", 0), 1);
}

TEST(SettingsStore, SettingTheStoredValueAgainWritesNothing) {
  TempFolder folder;
  const std::string path = folder.file("settings.json");
  SettingsStore store = engine::desktop::openSettingsFile(path);
  ASSERT_TRUE(store.setInt("n", 1));
  struct stat before {}, after {};
  ASSERT_EQ(::stat(path.c_str(), &before), 0);
  ASSERT_TRUE(store.setInt("n", 1));
  ASSERT_EQ(::stat(path.c_str(), &after), 0);
  EXPECT_EQ(before.st_ino, after.st_ino);  // every write renames a new file in
  ASSERT_TRUE(store.setInt("n", 2));
  ASSERT_EQ(::stat(path.c_str(), &after), 0);
  // The old file still occupies its inode while the new one is being created, so a real write must
  // show a different number.
  EXPECT_NE(before.st_ino, after.st_ino);
}

TEST(SettingsStore, DataFolderAndFileName) {
  struct Case {
    const char* xdg;  // nullptr: unset
    const char* home;
    std::string expected;
  };
  const Case cases[] = {
      {"/xdg/data", "/home/kid", "/xdg/data/laundry-day"},
      {"relative/data", "/home/kid", "/home/kid/.local/share/laundry-day"},  // not absolute: ignored
      {"", "/home/kid", "/home/kid/.local/share/laundry-day"},
      {nullptr, "/home/kid", "/home/kid/.local/share/laundry-day"},
      {nullptr, "", ""},
      {nullptr, nullptr, ""},
  };
  // Copies the value into a string, because the pointer from getenv may stop being valid once
  // setenv changes the variable.
  const auto saved = [](const char* name) -> std::optional<std::string> {
    const char* v = std::getenv(name);
    return v != nullptr ? std::optional<std::string>(v) : std::nullopt;
  };
  // nullptr removes the variable, while "" sets it to an empty value; the table covers both
  // states.
  const auto set = [](const char* name, const char* value) {
    if (value != nullptr) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  };
  const auto savedXdg = saved("XDG_DATA_HOME");
  const auto savedHome = saved("HOME");
  for (const Case& c : cases) {
    set("XDG_DATA_HOME", c.xdg);
    set("HOME", c.home);
    // A failed EXPECT lets the test go on to the restoring calls below. An ASSERT would return
    // early and leave the changed variables to later tests.
    EXPECT_EQ(engine::desktop::defaultDataDir(), c.expected) << (c.xdg ? c.xdg : "(unset)") << " / " << (c.home ? c.home : "(unset)");
  }
  set("XDG_DATA_HOME", savedXdg ? savedXdg->c_str() : nullptr);
  set("HOME", savedHome ? savedHome->c_str() : nullptr);

  EXPECT_EQ(engine::desktop::settingsFileIn("/data/laundry-day"), "/data/laundry-day/settings.json");
  // A trailing slash on the folder must not be doubled in the result.
  EXPECT_EQ(engine::desktop::settingsFileIn("/data/laundry-day/"), "/data/laundry-day/settings.json");
}

TEST(SettingsStore, AcceptsEveryWellFormedFile) {
  struct Case {
    const char* name;
    std::string bytes;
    Entries expected;
  };
  // These files differ from what the store might write itself in key order and spacing, and they
  // include the smallest and largest 32-bit ints, which must still be accepted.
  const std::vector<Case> cases = {
      {"empty maps", R"({"format":1,"ints":{},"texts":{}})", {}},
      {"any order, spacing, edges",
       "\n { \"texts\" : {\"a\":\"b\"},\n\"ints\":{\"lo\":-2147483648,\"hi\":2147483647}, \"format\":1 }\n",
       {{"a", "b"}, {"hi", "2147483647"}, {"lo", "-2147483648"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const std::string path = folder.file("settings.json");
    writeFile(path, c.bytes);
    engine::startLogCapture();
    SettingsStore store = engine::desktop::openSettingsFile(path);
    // Opening a good file must be silent; a line here would mean the loader objected to something.
    EXPECT_TRUE(engine::stopLogCapture().empty());
    EXPECT_EQ(store.entries(), c.expected);
    EXPECT_EQ(readFile(path), c.bytes);  // reading never rewrites
  }
}

TEST(SettingsStore, CorruptFileIsSetAsideAndDefaultsUsed) {
  const std::string valid = R"({"format":1,"ints":{"Sound":1},"texts":{"t":"x"}})";
  // The filler alone is 1 << 20 = 1048576 bytes, so with the JSON around it the file is slightly
  // over 1 MiB. It is otherwise well formed, which leaves its size as the only reason to turn it
  // down.
  const std::string big = R"({"format":1,"ints":{},"texts":{"t":")" + std::string(1 << 20, 'a') + "\"}}";
  // The name labels failures and also selects the extra check for the "deep" rows. The "binary"
  // row passes its length explicitly, because its first byte is a NUL and would otherwise end the
  // string at once.
  const std::pair<const char*, std::string> cases[] = {
      {"garbage", "hello, not json"},
      {"empty file", ""},
      {"only spaces", "   \n"},
      {"truncated", valid.substr(0, valid.size() / 2)},
      {"truncated by one byte", valid.substr(0, valid.size() - 1)},
      {"trailing bytes", valid + " x"},
      {"binary", std::string("\x00\x01\xff\xfe{\x80\"", 8)},
      {"invalid UTF-8 in a text", "{\"format\":1,\"ints\":{},\"texts\":{\"t\":\"\xff\"}}"},
      {"array", "[1,2,3]"},
      {"number", "42"},
      {"no format", R"({"ints":{},"texts":{}})"},
      {"unknown format", R"({"format":2,"ints":{},"texts":{}})"},
      {"format as text", R"({"format":"1","ints":{},"texts":{}})"},
      {"no ints", R"({"format":1,"texts":{}})"},
      {"ints is an array", R"({"format":1,"ints":[],"texts":{}})"},
      {"texts is null", R"({"format":1,"ints":{},"texts":null})"},
      {"unexpected entry", R"({"format":1,"ints":{},"texts":{},"extra":0})"},
      {"text in ints", R"({"format":1,"ints":{"a":"1"},"texts":{}})"},
      {"int in texts", R"({"format":1,"ints":{},"texts":{"a":1}})"},
      {"bool in ints", R"({"format":1,"ints":{"a":true},"texts":{}})"},
      {"fraction in ints", R"({"format":1,"ints":{"a":1.5},"texts":{}})"},
      {"exponent in ints", R"({"format":1,"ints":{"a":1e3},"texts":{}})"},
      {"int above 32 bits", R"({"format":1,"ints":{"a":2147483648},"texts":{}})"},
      {"int below 32 bits", R"({"format":1,"ints":{"a":-2147483649},"texts":{}})"},
      {"int above 64 bits", R"({"format":1,"ints":{"a":99999999999999999999999},"texts":{}})"},
      {"key in both maps", R"({"format":1,"ints":{"a":1},"texts":{"a":"1"}})"},
      {"deep nesting", std::string(100000, '[') + std::string(100000, ']')},
      {"deep nesting in an entry", R"({"format":1,"ints":{},"texts":{"t":)" + std::string(400000, '[') + std::string(400000, ']') + "}}"},
      {"larger than the cap", big},
  };
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    TempFolder folder;
    const std::string path = folder.file("settings.json");
    writeFile(path, bytes);

    engine::startLogCapture();
    SettingsStore store = engine::desktop::openSettingsFile(path);
    const auto lines = engine::stopLogCapture();
    // This has to be an ASSERT, since the checks below index lines[0].
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(startsWith(lines[0], "engine: settings: " + path + " is corrupt (")) << lines[0];
    EXPECT_NE(lines[0].find("set aside as " + path + ".corrupt-"), std::string::npos) << lines[0];
    // rfind with position 0 can match only at the start, so this selects the rows whose name
    // begins with "deep". Just these must give the exact reason; the others are checked only for
    // the wording around it.
    if (std::string(name).rfind("deep", 0) == 0) {
      EXPECT_NE(lines[0].find("is corrupt (nested deeper than 128 levels)"), std::string::npos) << lines[0];
    }
    EXPECT_TRUE(store.entries().empty());

    // The broken bytes are kept, under the documented name.
    const auto names = folder.names();
    // A single name means the file was renamed rather than copied: nothing remains at the original
    // path.
    ASSERT_EQ(names.size(), 1u);
    ASSERT_TRUE(startsWith(names[0], "settings.json.corrupt-"));
    const std::string seconds = names[0].substr(std::string("settings.json.corrupt-").size());
    // Checked separately because the digit search below also returns npos for an empty string.
    EXPECT_FALSE(seconds.empty());
    EXPECT_EQ(seconds.find_first_not_of("0123456789"), std::string::npos) << names[0];
    EXPECT_EQ(readFile(folder.file(names[0])), bytes);

    // And the store goes on with a fresh file.
    EXPECT_TRUE(store.setInt("Sound", 0));
    // A second store reads the value back from disk, and the fallback of -1 can't be mistaken for
    // the stored 0.
    EXPECT_EQ(engine::desktop::openSettingsFile(path).getInt("Sound", -1), 0);
  }
}

TEST(SettingsStore, SecondCorruptFileDoesNotReplaceTheFirst) {
  TempFolder folder;
  const std::string path = folder.file("settings.json");
  writeFile(path, "first broken");
  { SettingsStore store = engine::desktop::openSettingsFile(path); }
  // The first opening moved the broken file away, so this creates a new one at the same path.
  writeFile(path, "second broken");
  { SettingsStore store = engine::desktop::openSettingsFile(path); }  // very likely within the same second: gets a "-2" name

  std::vector<std::string> kept;
  // The kept names contain the time, so the contents are compared instead, sorted to make their
  // order fixed. Exactly two entries also show that nothing was left under the original name.
  for (const auto& name : folder.names()) kept.push_back(readFile(folder.file(name)));
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(kept, (std::vector<std::string>{"first broken", "second broken"}));
}

TEST(SettingsStore, UnreadablePathGivesDefaults) {
  TempFolder folder;
  const std::string path = folder.file("settings.json");
  ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);  // a folder where the file should be
  engine::startLogCapture();
  SettingsStore store = engine::desktop::openSettingsFile(path);
  const auto lines = engine::stopLogCapture();
  ASSERT_EQ(lines.size(), 1u);
  // Only the beginning is compared, which leaves room for a reason after the path.
  EXPECT_TRUE(startsWith(lines[0], "engine: settings: cannot read " + path)) << lines[0];
  EXPECT_TRUE(store.entries().empty());
  EXPECT_EQ(folder.names(), std::vector<std::string>{"settings.json"});  // not renamed: it is not ours
}

/// Caps the size of files this process may write (EFBIG past it), like a full disk mid-write.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    // SIGXFSZ ends the process by default. With the signal ignored, a write past the limit fails
    // with EFBIG, which the store can report. This has to happen before the limit is lowered.
    previous_ = ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    // Only the soft limit goes down. The hard limit stays as it was, so the destructor can raise
    // the soft one again without special rights.
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  // Restores the limit first and the signal handling second, so that SIGXFSZ stays ignored for as
  // long as the low limit applies.
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    ::signal(SIGXFSZ, previous_);
  }

 private:
  rlimit saved_{};
  sighandler_t previous_{};
};

TEST(SettingsStore, FailedWriteKeepsTheOldFile) {
  struct Case {
    const char* name;
    std::string relativePath;
    // Also selects the setup: the test looks for "(write)" and "(rename)" in it to decide what to
    // prepare.
    std::string step;  // as named in the diagnostic
  };
  const Case cases[] = {
      {"folder path runs through a file", "plain-file/settings.json", "(create folder): Not a directory"},
      {"write runs out of room", "settings.json", "(write): File too large"},
      {"target is a folder", "settings.json", "(rename): Is a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const std::string path = folder.file(c.relativePath);
    // Present in each case, but only the first one uses it as if it were a folder, which makes
    // creating the parent folder fail.
    writeFile(folder.file("plain-file"), "not a folder");
    std::string before;
    std::unique_ptr<FileSizeLimit> limit;
    if (c.step.find("(write)") != std::string::npos) {
      // Puts a good file in place while there is still room, so that there is something the failed
      // write must preserve.
      ASSERT_TRUE(engine::desktop::openSettingsFile(path).setInt("old", 1));
      before = readFile(path);
      // Leaves 16 bytes more than the old file needs, far too few for the 4096-byte text set
      // below, so the write of the new file is cut off.
      limit = std::make_unique<FileSizeLimit>(before.size() + 16);
    }

    engine::startLogCapture();
    SettingsStore store = engine::desktop::openSettingsFile(path);
    engine::stopLogCapture();  // opening may report the odd path; the write must say one line
    if (c.step.find("(rename)") != std::string::npos) {
      // A folder that appears after the store opened (one there at the start is never written).
      ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);
      // The content lets the test see afterwards that the folder was neither replaced nor emptied.
      writeFile(path + "/inside", "keep me");
    }
    engine::startLogCapture();
    const bool saved = store.setText("long", std::string(4096, 'x'));
    const auto lines = engine::stopLogCapture();
    // Lifted before the checks, because the limit covers every regular file the process writes,
    // including a redirected test report. In the cases without a limit the pointer is null and
    // this does nothing.
    limit.reset();

    EXPECT_FALSE(saved);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "engine: settings: cannot write " + path + " " + c.step + " (kept the previous settings)");
    EXPECT_EQ(store.getText("long", ""), std::string(4096, 'x'));  // memory still has it
    // Only the "(write)" case has earlier content to compare.
    if (!before.empty()) {
      EXPECT_EQ(readFile(path), before);
    }
    if (c.step.find("(rename)") != std::string::npos) {
      EXPECT_EQ(readFile(path + "/inside"), "keep me");
    }
    // A failed write must also clear away its own temporary file.
    for (const auto& name : folder.names()) EXPECT_EQ(name.find(".tmp-"), std::string::npos) << name;

    // Memory already holds this very text from the failed attempt. Setting a stored value again
    // normally writes nothing, so the store has to know that this one never reached the file.
    if (!before.empty()) {
      // Room again: the same set retries and lands.
      EXPECT_TRUE(store.setText("long", std::string(4096, 'x')));
      EXPECT_EQ(engine::desktop::openSettingsFile(path).getText("long", ""), std::string(4096, 'x'));
    }
  }
}

TEST(SettingsStore, InvalidUtf8IsRefusedAndDoesNotBlockLaterWrites) {
  TempFolder folder;
  const std::string path = folder.file("settings.json");
  SettingsStore store = engine::desktop::openSettingsFile(path);
  ASSERT_TRUE(store.setText("t", "before"));
  const std::string before = readFile(path);

  // The bad bytes appear in values as well as in a key, since both end up in the file.
  const std::pair<std::string, std::string> bad[] = {{"t", "\xff"}, {"t", "\xc3"}, {"\xed\xa0\x80", "x"}};
  for (const auto& [key, value] : bad) {
    engine::startLogCapture();
    EXPECT_FALSE(store.setText(key, value));
    EXPECT_EQ(engine::stopLogCapture().size(), 1u);
  }
  engine::startLogCapture();
  EXPECT_FALSE(store.setInt("\xc0\xaf", 1));  // overlong form
  EXPECT_EQ(engine::stopLogCapture().size(), 1u);

  // A refused change doesn't reach memory, unlike one that failed on disk. The file holds all
  // settings together, so a bad text kept in memory would spoil each later write.
  EXPECT_EQ(store.getText("t", ""), "before");
  EXPECT_EQ(store.entries().size(), 1u);
  EXPECT_EQ(readFile(path), before);
  EXPECT_TRUE(store.setInt("n", 2));
  EXPECT_EQ(engine::desktop::openSettingsFile(path).getInt("n", 0), 2);
}

TEST(SettingsStore, OpeningRemovesOnlyStaleTemporaries) {
  TempFolder folder;
  const std::string path = folder.file("settings.json");
  writeFile(path, R"({"format":1,"ints":{"n":4},"texts":{}})");

  // A child that exits at once supplies a process id known to have ended, which is what makes a
  // temporary file stale.
  const pid_t dead = ::fork();
  ASSERT_GE(dead, 0);
  // _exit skips the exit handlers and buffered output the child inherited from the test process.
  if (dead == 0) ::_exit(0);
  ASSERT_EQ(::waitpid(dead, nullptr, 0), dead);  // reaped: that pid no longer runs

  const std::string stale = "settings.json.tmp-" + std::to_string(dead) + "-3";
  // Carries the id of this running process, so it has to be treated as a write still in progress.
  const std::string live = "settings.json.tmp-" + std::to_string(::getpid()) + "-999";
  for (const std::string& name : {stale, live, std::string("settings.json.tmp-notapid"), std::string("other.json.tmp-1-1"),
                                 std::string("settings.json.bak")}) {
    writeFile(folder.file(name), "partial");
  }
  SettingsStore store = engine::desktop::openSettingsFile(path);
  EXPECT_EQ(store.getInt("n", 0), 4);
  // Everything but the stale name survives: a live writer's file, one without a process id,
  // another file's temporary and an unrelated backup. The list is sorted because names() returns
  // sorted names.
  std::vector<std::string> expected = {"other.json.tmp-1-1", "settings.json", "settings.json.bak", live,
                                       "settings.json.tmp-notapid"};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(folder.names(), expected);
}

}  // namespace
