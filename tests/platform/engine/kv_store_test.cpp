#include "platform/engine/io/kv_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>

#include "tests/services/fresh_store.h"

namespace fs = std::filesystem;

namespace {

class KvStore : public ::testing::Test {
protected:
    // Only the path of the file is built here, not the file itself: a test that needs existing
    // content has to write it before it constructs a store.
    void SetUp() override {
        dir_ = test_store::fresh_data_dir();
        file_ = dir_ / "store.json";
    }
    fs::path dir_;
    fs::path file_;
};

TEST_F(KvStore, ValuesSurviveAFlushAndAReload) {
    engine::KeyValueStore store(file_.string());
    // Each text strains the escaping in its own way: quotes and backslashes, short escapes,
    // control bytes without a short escape, multi-byte UTF-8, and a length of 20000. The index
    // becomes the key, s0 to s6, and is printed when a comparison fails.
    const std::string texts[] = {"",
                                 "plain",
                                 "quote \" and \\ backslash",
                                 "line\nbreak\ttab\r",
                                 std::string("\x01\x1f\x7f", 3),
                                 "caf\xc3\xa9 \xe4\xb8\xad",
                                 std::string(20000, 'B')};
    for (size_t i = 0; i < std::size(texts); ++i)
        store.set_string("s" + std::to_string(i), texts[i]);
    store.set_string("", "empty key");
    store.set_string("key with \"quotes\"", "q");
    store.set_bool("yes", true);
    store.set_bool("no", false);
    // The two ends of the 32-bit range. The minimum, -2147483648, has no positive counterpart in
    // 32 bits, so a reader that parsed the digits first and negated afterwards would fail here.
    store.set_int("min", INT32_MIN);
    store.set_int("max", INT32_MAX);
    store.set_int("zero", 0);
    ASSERT_TRUE(store.flush());

    engine::KeyValueStore again(file_.string());
    EXPECT_TRUE(again.set_aside_path().empty());
    for (size_t i = 0; i < std::size(texts); ++i)
        EXPECT_EQ(again.get_string("s" + std::to_string(i)), texts[i]) << i;
    EXPECT_EQ(again.get_string(""), "empty key");
    EXPECT_EQ(again.get_string("key with \"quotes\""), "q");
    EXPECT_TRUE(again.get_bool("yes"));
    // The fallback is the opposite of the stored value, so a lost key cannot pass for a stored
    // false. The fallback 7 for "zero" below does the same for a stored 0.
    EXPECT_FALSE(again.get_bool("no", true));
    EXPECT_EQ(again.get_int("min"), INT32_MIN);
    EXPECT_EQ(again.get_int("max"), INT32_MAX);
    EXPECT_EQ(again.get_int("zero", 7), 0);
}

TEST_F(KvStore, MissingKeysAndOtherTypesGiveTheFallback) {
    engine::KeyValueStore store(file_.string());
    store.set_int("n", 3);
    store.set_string("s", "3");
    store.set_bool("b", true);
    // Types are not converted: the string "3" read as an int gives the fallback -1, not 3, and the
    // int 3 read as a bool gives false.
    EXPECT_EQ(store.get_int("s", -1), -1);
    EXPECT_EQ(store.get_int("b", -1), -1);
    EXPECT_EQ(store.get_string("n", "none"), "none");
    EXPECT_FALSE(store.get_bool("n", false));
    EXPECT_EQ(store.get_int("absent", 42), 42);
    store.remove("n");
    EXPECT_FALSE(store.contains("n"));
}

TEST_F(KvStore, FileIsReadableJsonWrittenOnlyWhenSomethingChanged) {
    engine::KeyValueStore store(file_.string());
    // A flush with nothing to write still reports success, so callers need not check for changes
    // first.
    ASSERT_TRUE(store.flush());
    EXPECT_FALSE(fs::exists(file_));  // nothing to keep yet
    store.set_int("sec_between_ad", 40);
    store.set_bool("server_ad", true);
    store.set_string("data", "QQ==");
    ASSERT_TRUE(store.flush());
    // Comparing the whole text fixes indentation, final newline and key order: "data" was set last
    // but comes first, because keys are written sorted.
    EXPECT_EQ(test_store::read_file(file_),
              "{\n  \"data\": \"QQ==\",\n  \"sec_between_ad\": 40,\n  \"server_ad\": true\n}\n");
    EXPECT_FALSE(fs::exists(dir_ / "store.json.tmp"));

    // Setting a value to what it is already leaves the file alone.
    auto written = fs::last_write_time(file_);
    // The file's time is moved back one hour so that a rewrite would show even where file times
    // are coarse: it would bring the time back to about now.
    fs::last_write_time(file_, written - std::chrono::hours(1));
    store.set_int("sec_between_ad", 40);
    ASSERT_TRUE(store.flush());
    EXPECT_EQ(fs::last_write_time(file_), written - std::chrono::hours(1));
}

TEST_F(KvStore, GameStoreWritesUnflushedValuesWhenTheProgramEnds) {
    // The statement runs in a child process, so the 77 never enters this process's memory. Nothing
    // calls flush; the value can reach the disk only through the cleanup that std::exit runs.
    EXPECT_EXIT(
        {
            engine::KeyValueStore::shared().set_int("coins_left", 77);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    // Reads the file again, because the shared store of this process knows nothing of what the
    // child set.
    engine::KeyValueStore::shared().reload();
    EXPECT_EQ(engine::KeyValueStore::shared().get_int("coins_left"), 77);
}

TEST_F(KvStore, FlushCreatesTheDataFolder) {
    // Neither "a" nor "b" exists yet, so the flush has to create more than one level of folders.
    fs::path nested = dir_ / "a" / "b" / "store.json";
    engine::KeyValueStore store(nested.string());
    store.set_int("x", 1);
    ASSERT_TRUE(store.flush());
    EXPECT_EQ(engine::KeyValueStore(nested.string()).get_int("x"), 1);
}

TEST_F(KvStore, FailedFlushKeepsTheValuesInMemory) {
    // A regular file stands where a folder is needed. Unlike a folder without write permission,
    // this makes the flush fail even for root.
    test_store::write_file(dir_ / "not-a-folder", "x");
    engine::KeyValueStore store((dir_ / "not-a-folder" / "store.json").string());
    store.set_int("coins", 9);
    EXPECT_FALSE(store.flush());
    EXPECT_EQ(store.get_int("coins"), 9);
}

TEST_F(KvStore, DamagedFilesAreKeptAsideAndTheStoreStartsEmpty) {
    // Each text has to be refused as a whole. Several hold a good pair before the fault, such as 1
    // for "a" ahead of the trailing comma, and that pair must not survive either. An empty file
    // counts as damaged too. The text with the NUL is built with its length, 10, since a plain
    // literal would end at the NUL, and the run of 3000 braces tries very deep nesting.
    const std::string damaged[] = {
        "",
        "garbage",
        "{\"data\": \"QUJD",    // cut short
        "{\"a\": 1,}",          // trailing comma
        "{\"a\": 1} extra",     // junk after the object
        "[1, 2]",               // not an object
        "{\"a\": {\"b\": 1}}",  // nested
        "{\"a\": 1.5}",         // not a whole number
        "{\"a\": 2147483648}",  // beyond 32 bits
        "{\"a\": 01}",          // leading zero
        "{\"a\": \"bad \\x escape\"}",
        "{\"a\": \"\\ud800\"}",     // a lone surrogate
        "{\"a\": \"raw\nbreak\"}",  // control character inside a string
        "{\"a\": null}",
        std::string("{\"a\": \"\0\"}", 10),  // NUL inside
        std::string(3000, '{'),
    };
    for (const std::string& text : damaged) {
        // Names the failing text in the report, cut to 40 characters so that the 3000 braces do
        // not flood it.
        SCOPED_TRACE(text.substr(0, 40));
        // Clears the file and the kept copy of the round before, so that what is found afterwards
        // belongs to this text.
        for (const auto& entry : fs::directory_iterator(dir_)) fs::remove_all(entry.path());
        test_store::write_file(file_, text);
        engine::KeyValueStore store(file_.string());
        EXPECT_FALSE(store.contains("a"));
        // Stops the test here if nothing was set aside, since the next check reads from that path.
        ASSERT_FALSE(store.set_aside_path().empty());
        // The kept copy must match byte for byte and the original path must be free: the file is
        // moved, not copied.
        EXPECT_EQ(test_store::read_file(store.set_aside_path()), text);
        EXPECT_FALSE(fs::exists(file_));
        store.set_int("fresh", 1);
        ASSERT_TRUE(store.flush());
        EXPECT_EQ(engine::KeyValueStore(file_.string()).get_int("fresh"), 1);
        EXPECT_EQ(test_store::read_file(store.set_aside_path()), text);  // still kept
    }
}

TEST_F(KvStore, SecondDamagedFileDoesNotReplaceTheFirstKeptOne) {
    test_store::write_file(file_, "first");
    // The store is a temporary that is gone at the end of this line, so the path is kept in a
    // string of its own for the checks below.
    std::string first = engine::KeyValueStore(file_.string()).set_aside_path();
    test_store::write_file(file_, "second");
    std::string second = engine::KeyValueStore(file_.string()).set_aside_path();
    ASSERT_NE(first, second);
    EXPECT_EQ(test_store::read_file(first), "first");
    EXPECT_EQ(test_store::read_file(second), "second");
}

TEST_F(KvStore, UnreadableStoreIsMovedAsideToo) {
    // Reading fails here because of what is at the path, not because of any text. The folder has
    // to be moved away, or the flush below could not put a file there.
    fs::create_directories(file_);  // a folder where the file should be
    engine::KeyValueStore store(file_.string());
    EXPECT_FALSE(store.set_aside_path().empty());
    store.set_int("x", 2);
    EXPECT_TRUE(store.flush());
    EXPECT_TRUE(fs::is_directory(store.set_aside_path()));
}

// A pipe where the file should be has no writer: opening it to read must not wait for one.
TEST_F(KvStore, PipeInPlaceOfTheFileIsSetAsideWithoutWaiting) {
    ASSERT_EQ(::mkfifo(file_.c_str(), 0644), 0);
    // Runs in a child so that the alarm can end only that process. Exit code 0 means the pipe was
    // set aside and 3 means it was not; death by SIGALRM is no normal exit, so it fails the check
    // as well.
    EXPECT_EXIT(
        {
            ::alarm(10);  // a reader stuck in open() ends here with SIGALRM
            engine::KeyValueStore store(file_.string());
            std::exit(store.set_aside_path().empty() ? 3 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

// Byte for byte what the game wrote before the store took a JSON library: it must load with
// the same values and, saved again, give the same bytes.
TEST_F(KvStore, AFileWrittenByTheEarlierStoreLoadsAndSavesUnchanged) {
    // The text also fixes what is left unescaped: the slash, the UTF-8 bytes and 0x7f stand as
    // they are, while control bytes below 0x20 are escaped.
    const std::string earlier =
        "{\n"
        "  \"coins\": -2147483648,\n"
        "  \"data\": \"QUJD\\\"\\\\\\n\\r\\t\\u0001\\u001f/\xc3\xa9\x7f\",\n"
        "  \"empty\": \"\",\n"
        "  \"max\": 2147483647,\n"
        "  \"on\": true,\n"
        "  \"sound\": false,\n"
        "  \"zero\": 0\n"
        "}\n";
    test_store::write_file(file_, earlier);
    engine::KeyValueStore store(file_.string());
    EXPECT_TRUE(store.set_aside_path().empty());
    EXPECT_EQ(store.get_int("coins", 1), INT32_MIN);
    EXPECT_EQ(store.get_string("data"), "QUJD\"\\\n\r\t\x01\x1f/\xc3\xa9\x7f");
    EXPECT_TRUE(store.contains("empty"));
    EXPECT_EQ(store.get_int("max"), INT32_MAX);
    EXPECT_TRUE(store.get_bool("on"));
    EXPECT_FALSE(store.get_bool("sound", true));
    EXPECT_EQ(store.get_int("zero", 1), 0);
    // Without some change the flush would leave the file alone, and the comparison below would
    // only read back the text written above.
    store.set_int("zero", 1);
    store.set_int("zero", 0);  // changed and back: written again, the same as before
    ASSERT_TRUE(store.flush());
    EXPECT_EQ(test_store::read_file(file_), earlier);

    // An empty store has a form of its own, "{}" on one line, and it has to be readable again.
    std::map<std::string, engine::KeyValueStore::Value> none;
    EXPECT_EQ(engine::KeyValueStore::to_json(none), "{}\n");
    EXPECT_TRUE(engine::KeyValueStore::parse_json("{}\n", none));
    EXPECT_TRUE(none.empty());
}

// A store kept elsewhere and linked into the data folder stays linked: saves go through the
// link (relative or absolute, even when the target is not written yet) to the file it names.
TEST_F(KvStore, SavesThroughASymbolicLinkToItsTarget) {
    const fs::path elsewhere = dir_ / "elsewhere";
    fs::create_directories(elsewhere);
    struct Case {
        fs::path link_to;
        bool target_exists;
    };
    // The relative link is resolved from the folder that holds the link, not from the working
    // directory, which is why the loop joins it to dir_ to find the target.
    const Case cases[] = {
        {elsewhere / "absolute.json", true},
        {fs::path("elsewhere") / "relative.json", true},
        {elsewhere / "not-yet.json", false},
    };
    for (const Case& c : cases) {
        const fs::path target = c.link_to.is_absolute() ? c.link_to : dir_ / c.link_to;
        // Removes the link of the previous round, not the file it points to. In the first round
        // there is nothing to remove, which is no error.
        fs::remove(file_);
        if (c.target_exists) test_store::write_file(target, "{\"before\": 1}\n");
        fs::create_symlink(c.link_to, file_);
        {
            engine::KeyValueStore store(file_.string());
            // A link whose target does not exist reads as an empty store, so the fallback 0 comes
            // back.
            EXPECT_EQ(store.get_int("before", 0), c.target_exists ? 1 : 0) << target;
            store.set_int("after", 2);
            ASSERT_TRUE(store.flush()) << target;
        }
        // Renaming a finished file over the link itself would leave a regular file here and the
        // target without the new value.
        EXPECT_TRUE(fs::is_symlink(file_)) << target;
        EXPECT_EQ(engine::KeyValueStore(target.string()).get_int("after", 0), 2) << target;
        EXPECT_FALSE(fs::exists(target.string() + ".tmp"));
    }
}

// What stands in the way of a save is moved aside, and the save goes on: a folder or a link
// where the temp file goes, a link to a folder that is gone.
TEST_F(KvStore, WhatBlocksASaveIsMovedAsideAndSavingGoesOn) {
    const fs::path temp = dir_ / "store.json.tmp";
    const struct {
        const char* name;
        std::function<void()> block;
        const char* kept_as;  // what the blocking thing is called once moved aside
    } cases[] = {
        {"a folder as the temp file",
         [&] {
             fs::create_directories(temp);
             test_store::write_file(temp / "inside", "kept");
         },
         "store.json.tmp.blocked-"},
        {"a link as the temp file", [&] { fs::create_symlink(dir_ / "elsewhere.json", temp); },
         "store.json.tmp.blocked-"},
        {"a link to a folder that is gone",
         [&] { fs::create_symlink(dir_ / "gone" / "store.json", file_); }, "store.json.link-"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& entry : fs::directory_iterator(dir_)) fs::remove_all(entry.path());
        c.block();
        engine::KeyValueStore store(file_.string());
        store.set_int("coins", 190);
        ASSERT_TRUE(store.flush()) << store.save_error();
        EXPECT_TRUE(store.save_error().empty());
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file_)));
        EXPECT_EQ(engine::KeyValueStore(file_.string()).get_int("coins"), 190);
        EXPECT_FALSE(fs::exists(dir_ / "elsewhere.json"));  // nothing written through the link
        int kept = 0;
        for (const auto& entry : fs::directory_iterator(dir_))
            kept += entry.path().filename().string().rfind(c.kept_as, 0) == 0;
        EXPECT_EQ(kept, 1);
        store.set_int("coins", 230);  // and the next save too
        EXPECT_TRUE(store.flush());
    }
}

// A broken text in one key (a lone surrogate, bytes that are not UTF-8) costs that key only;
// the file as it was is kept beside the store.
TEST_F(KvStore, AnInvalidStringLosesOnlyItsKey) {
    const std::string text =
        "{\n"
        "  \"a_bad\": \"\\ud800\",\n"
        "  \"data\": \"QUJD\",\n"
        "  \"rate_never\": true,\n"
        "  \"z_bad\": \"\xff\xfe\"\n"
        "}\n";
    test_store::write_file(file_, text);
    engine::KeyValueStore store(file_.string());
    EXPECT_EQ(store.get_string("data"), "QUJD");
    EXPECT_TRUE(store.get_bool("rate_never"));
    EXPECT_FALSE(store.contains("a_bad"));
    EXPECT_FALSE(store.contains("z_bad"));
    ASSERT_FALSE(store.set_aside_path().empty());
    EXPECT_EQ(test_store::read_file(store.set_aside_path()), text);
    EXPECT_TRUE(fs::exists(file_));
    EXPECT_TRUE(store.flush());  // written clean
    engine::KeyValueStore again(file_.string());
    EXPECT_TRUE(again.set_aside_path().empty());
    EXPECT_EQ(again.get_string("data"), "QUJD");
}

TEST_F(KvStore, AcceptsWhatAPersonMightWrite) {
    test_store::write_file(
        file_, " \r\n\t{ \"a\" :-12 , \"b\":false,\"c\":\"\\u00e9\\ud83d\\ude00\\/\"}\n\n");
    engine::KeyValueStore store(file_.string());
    EXPECT_TRUE(store.set_aside_path().empty());
    EXPECT_EQ(store.get_int("a"), -12);
    EXPECT_FALSE(store.get_bool("b", true));
    EXPECT_EQ(store.get_string("c"), "\xc3\xa9\xf0\x9f\x98\x80/");
}

// Random damage to a real file must either read or be set aside: never crash or hang.
TEST_F(KvStore, MutatedFilesNeverCrashTheReader) {
    std::map<std::string, engine::KeyValueStore::Value> values = {{"data", std::string("QUJDRA==")},
                                                                  {"n", int32_t{-5}},
                                                                  {"b", true},
                                                                  {"s", std::string("a\"\\\n")}};
    const std::string good = engine::KeyValueStore::to_json(values);
    // The fixed seed gives the same edits on every run, so a failing round can be repeated.
    std::mt19937 rng(1234);
    for (int round = 0; round < 3000; ++round) {
        std::string text = good;
        int edits = 1 + static_cast<int>(rng() % 4);
        // Erasing can use up the whole text, and the remainder by its size would then divide by
        // zero.
        for (int e = 0; e < edits && !text.empty(); ++e) {
            size_t at = rng() % text.size();
            switch (rng() % 3) {
                case 0:
                    text[at] = static_cast<char>(rng());
                    break;
                case 1:
                    // Takes out 1 to 8 bytes; erase stops at the end of the text when fewer are
                    // left.
                    text.erase(at, 1 + rng() % 8);
                    break;
                default:
                    // Picks one of the 11 characters that carry meaning in JSON, so that more
                    // edits disturb the structure than random bytes would.
                    text.insert(at, 1, "{}[]\",:\\0-e"[rng() % 11]);
                    break;
            }
        }
        std::map<std::string, engine::KeyValueStore::Value> read;
        if (engine::KeyValueStore::parse_json(text, read)) {
            // What was read writes back to something that reads the same.
            std::map<std::string, engine::KeyValueStore::Value> again;
            ASSERT_TRUE(
                engine::KeyValueStore::parse_json(engine::KeyValueStore::to_json(read), again));
            EXPECT_EQ(again, read);
        } else {
            // A refused text must leave the map empty, with none of the pairs read before the
            // fault.
            EXPECT_TRUE(read.empty());
        }
    }
}

// Two copies of the game open at once both write the same store file. Each write may win,
// but the file on disk must always be one whole write of one of them.
TEST_F(KvStore, TwoProcessesFlushingTheSameFileNeverTearIt) {
    // Runs in a child and never returns. It leaves through _exit, which skips the exit handlers
    // and static destructors inherited from the test program. Code 2 reports a failed flush to the
    // parent.
    auto writer = [&](char mark) {
        engine::KeyValueStore store(file_.string());
        for (int n = 0; n < 40; ++n) {
            // Large values so that the writes of both overlap for long stretches.
            store.set_string("data", std::string(100000 + n, mark));
            store.set_int("n", n);
            if (!store.flush()) ::_exit(2);
        }
        ::_exit(0);
    };
    pid_t a = ::fork();
    ASSERT_GE(a, 0);
    if (a == 0) writer('a');
    pid_t b = ::fork();
    if (b == 0) writer('b');
    // The first writer is already running, so it is stopped and waited for before the test gives
    // up; otherwise it would go on writing after the test.
    if (b < 0) {
        ::kill(a, SIGKILL);
        ::waitpid(a, nullptr, 0);
        FAIL() << "no second writer: " << std::strerror(errno);
    }
    int torn = 0;
    for (int exited = 0; exited < 2;) {
        std::map<std::string, engine::KeyValueStore::Value> read;
        std::string text = test_store::read_file(file_);
        // Before the first write lands there is no text to judge, so an empty read is passed over.
        if (!text.empty()) {
            if (!engine::KeyValueStore::parse_json(text, read)) {
                ++torn;
            } else {
                // One write of one process: its count and its mark belong together.
                const std::string& data = std::get<std::string>(read.at("data"));
                int n = std::get<int32_t>(read.at("n"));
                // The length carries the count: with n = 7 the data must be 100007 bytes, all the
                // same letter. A wrong length or a mix of a and b means that parts of two writes
                // met in one file.
                if (data.size() != static_cast<size_t>(100000 + n) ||
                    data.find_first_not_of(data[0]) != std::string::npos)
                    ++torn;
            }
        }
        int status = 0;
        // WNOHANG returns at once while the writers still run, so the parent keeps reading the
        // file in between. The inner loop collects both if they ended together.
        while (::waitpid(-1, &status, WNOHANG) > 0) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
            ++exited;
        }
    }
    EXPECT_EQ(torn, 0);
    EXPECT_TRUE(engine::KeyValueStore(file_.string()).set_aside_path().empty());
}

// Three sources in order: the folder set by the program, then the environment variable, then a
// fixed relative name.
TEST(UserDataDirectory, TheProgramsChoiceWinsOverTheEnvironment) {
    const char* before = std::getenv("RAINFOLD_DATA_DIR");
    // Copied because the setenv below may invalidate the pointer from getenv. A std::string must
    // not be built from null, hence the test for an unset variable.
    const std::string saved = before ? before : "";
    ::setenv("RAINFOLD_DATA_DIR", "/tmp/from-env", 1);
    EXPECT_EQ(engine::user_data_directory(), "/tmp/from-env");
    engine::set_user_data_directory("/tmp/chosen");
    EXPECT_EQ(engine::user_data_directory(), "/tmp/chosen");
    engine::set_user_data_directory("");  // no choice: the environment again
    EXPECT_EQ(engine::user_data_directory(), "/tmp/from-env");
    ::unsetenv("RAINFOLD_DATA_DIR");
    EXPECT_EQ(engine::user_data_directory(), "rainfold-data");
    ::setenv("RAINFOLD_DATA_DIR", saved.c_str(), 1);
}

}  // namespace
