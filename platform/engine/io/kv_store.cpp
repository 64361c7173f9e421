#include "platform/engine/io/kv_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <nlohmann/json.hpp>
#include <vector>

#include "platform/engine/core/log.h"
#include "platform/engine/io/durable_storage.h"
#include "platform/engine/io/file_read.h"

namespace engine {
namespace {

void log_line(const std::string& text) {
    log_warning("%s", text.c_str());
}

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

std::string parent_of(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Where a save lands: the file itself, or what a symbolic link in its place points to (the
// player may keep the store elsewhere and link it here). A link cycle gives the path itself.
std::string save_target(const std::string& path) {
    std::string at = path;
    for (int hops = 0; hops < 40; ++hops) {
        char buf[4096];
        const ssize_t n = ::readlink(at.c_str(), buf, sizeof buf - 1);
        if (n < 0) return at;  // not a link (or gone): write here
        std::string next(buf, static_cast<size_t>(n));
        if (next.empty()) return at;
        at = next[0] == '/' ? next : parent_of(at) + "/" + next;
    }
    return path;
}

bool path_exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// ---- reading -------------------------------------------------------------------------

// Takes the events of one flat JSON object of bools, 32-bit integers and strings, and stops
// the parser at anything else: another value at the top, a nested object or array, null, a
// number with a fraction or an exponent, or one outside 32 bits. A key given twice keeps its
// last value.
class FlatObject : public nlohmann::json_sax<nlohmann::json> {
public:
    explicit FlatObject(std::map<std::string, KeyValueStore::Value>& out) : out_(out) {}

    bool start_object(std::size_t) override { return depth_++ == 0; }
    bool end_object() override { return --depth_ == 0; }
    bool key(string_t& key) override {
        key_ = std::move(key);
        return true;
    }
    bool boolean(bool value) override { return take(value); }
    bool number_integer(number_integer_t value) override {
        return value >= INT32_MIN && value <= INT32_MAX && take(static_cast<int32_t>(value));
    }
    bool number_unsigned(number_unsigned_t value) override {
        return value <= static_cast<number_unsigned_t>(INT32_MAX) &&
               take(static_cast<int32_t>(value));
    }
    bool string(string_t& value) override { return take(std::move(value)); }

    bool null() override { return false; }
    bool number_float(number_float_t, const string_t&) override { return false; }
    bool binary(binary_t&) override { return false; }
    bool start_array(std::size_t) override { return false; }
    bool end_array() override { return false; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }

private:
    bool take(KeyValueStore::Value value) {
        if (depth_ != 1) return false;  // a value on its own, outside the object
        out_[key_] = std::move(value);
        return true;
    }

    std::map<std::string, KeyValueStore::Value>& out_;
    std::string key_;
    int depth_ = 0;
};

bool write_all(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// Holds an exclusive lock on the lock file beside the store while it is written. Where no
// lock file can be made the write goes ahead unlocked (the temp file fails there too).
class WriteLock {
public:
    explicit WriteLock(const std::string& path)
        : fd_(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644)) {
        if (fd_ < 0) return;
        while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    ~WriteLock() {
        if (fd_ >= 0) ::close(fd_);  // closing releases the lock
    }
    WriteLock(const WriteLock&) = delete;
    WriteLock& operator=(const WriteLock&) = delete;

private:
    int fd_;
};

// Reads the store file; false with `error` set to its errno (ENOENT when there is none).
bool read_file(const std::string& path, std::string& out, int& error) {
    std::string why;
    return read_whole_file(path, KeyValueStore::kMaxFileSize, out, why, &error);
}

}  // namespace

namespace {
std::string& chosen_data_directory() {
    static std::string dir;
    return dir;
}
}  // namespace

void set_user_data_directory(const std::string& dir) {
    chosen_data_directory() = dir;
}

std::string user_data_directory() {
    if (!chosen_data_directory().empty()) return chosen_data_directory();
    std::string dir = env("RAINFOLD_DATA_DIR");
    return dir.empty() ? "rainfold-data" : dir;
}

bool make_directories(const std::string& path) {
    if (path.empty()) return false;
    std::string partial;
    size_t pos = 0;
    while (pos != std::string::npos) {
        pos = path.find('/', pos + 1);
        partial = path.substr(0, pos);
        if (partial.empty()) continue;
        if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return true;
    if (errno == 0 || errno == EEXIST) errno = ENOTDIR;  // something else has the folder's name
    return false;
}

KeyValueStore& KeyValueStore::shared() {
    static KeyValueStore store(user_data_directory() + "/" + kFileName);
    // Values set but not yet flushed are written when the program ends normally; this
    // guard is destroyed before the store it flushes.
    static struct FlushAtExit {
        KeyValueStore* store;
        ~FlushAtExit() { store->flush(); }
    } flush_at_exit{&store};
    return store;
}

KeyValueStore::KeyValueStore(const std::string& path) {
    reopen(path);
}

void KeyValueStore::reopen(const std::string& path) {
    path_ = path;
    values_.clear();
    dirty_ = false;
    protect_ = false;
    set_aside_.clear();
    save_error_.clear();
    std::string text;
    int error = 0;
    if (!read_file(path_, text, error)) {
        if (error == ENOENT) return;  // first start: nothing saved yet
        log_line("the saved data " + path_ + " cannot be read (" + std::strerror(error) + ")");
        set_aside_damaged();
        return;
    }
    std::map<std::string, Value> read;
    if (parse_json(text, read)) {
        values_ = std::move(read);
        return;
    }
    std::vector<std::string> lost;
    if (salvage_lines(text, read, lost)) {
        // One bad value (a broken text in one key) costs that key only: the rest is loaded,
        // and the file as it was is kept beside it.
        values_ = std::move(read);
        std::string keys;
        for (const std::string& key : lost) keys += (keys.empty() ? "" : ", ") + key;
        const std::string copy = keep_copy_aside();
        log_line("the saved data " + path_ + " has unreadable values (" + keys +
                 "); loaded the rest" + (copy.empty() ? "" : ", kept the file as " + copy));
        dirty_ = true;  // the next save writes the file clean
        return;
    }
    log_line("the saved data " + path_ + " is damaged");
    set_aside_damaged();
}

bool KeyValueStore::salvage_lines(const std::string& text, std::map<std::string, Value>& values,
                                  std::vector<std::string>& lost) {
    // Only a file laid out as the store writes it: "{", then one "  \"key\": value" a line,
    // then "}". Anything else is too damaged to take apart line by line.
    values.clear();
    lost.clear();
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    if (lines.size() < 3 || lines.front() != "{" || lines.back() != "}") return false;
    for (size_t i = 1; i + 1 < lines.size(); ++i) {
        std::string line = lines[i];
        if (line.compare(0, 3, "  \"") != 0) return false;
        if (i + 2 < lines.size()) {
            if (line.empty() || line.back() != ',') return false;
            line.pop_back();
        }
        std::map<std::string, Value> one;
        if (parse_json("{" + line + "}", one) && one.size() == 1) {
            values.insert(*one.begin());
            continue;
        }
        const size_t close = line.find("\":", 3);
        lost.push_back(close == std::string::npos ? line.substr(2, 40) : line.substr(2, close - 1));
    }
    if (values.empty() || lost.empty()) {
        values.clear();
        return false;
    }
    return true;
}

std::string KeyValueStore::unused_aside_name(const char* kind, const std::string& of) const {
    char stamp[32];
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::string base = (of.empty() ? path_ : of) + kind + stamp;
    std::string target = base;
    for (int n = 2; path_exists(target) && n < 1000; ++n) target = base + "-" + std::to_string(n);
    return target;
}

void KeyValueStore::set_aside_damaged() {
    if (!path_exists(path_)) {  // gone meanwhile: nothing left to keep
        protect_ = false;
        return;
    }
    std::string target = unused_aside_name();
    if (::rename(path_.c_str(), target.c_str()) == 0) {
        set_aside_ = target;
        protect_ = false;
        persist_directory(parent_of(path_));
        log_line("kept it as " + target + " and started with empty saved data");
    } else {
        // Never write over a file we could not keep: flush() tries again and refuses.
        log_line("could not move it aside (" + std::string(std::strerror(errno)) + ")");
        set_aside_.clear();
        protect_ = true;
    }
}

std::string KeyValueStore::keep_copy_aside() {
    std::string text;
    int error = 0;
    if (!read_file(path_, text, error)) text = to_json(values_);
    std::string target = unused_aside_name();
    int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return {};
    bool ok = write_all(fd, text) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (!ok) {
        ::unlink(target.c_str());
        return {};
    }
    set_aside_ = target;
    persist_directory(parent_of(path_));
    return target;
}

bool KeyValueStore::get_bool(const std::string& key, bool fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    const bool* v = std::get_if<bool>(&it->second);
    return v ? *v : fallback;
}

int32_t KeyValueStore::get_int(const std::string& key, int32_t fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    const int32_t* v = std::get_if<int32_t>(&it->second);
    return v ? *v : fallback;
}

std::string KeyValueStore::get_string(const std::string& key, const std::string& fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    const std::string* v = std::get_if<std::string>(&it->second);
    return v ? *v : fallback;
}

void KeyValueStore::set(const std::string& key, Value value) {
    auto it = values_.find(key);
    if (it != values_.end() && it->second == value) return;
    values_[key] = std::move(value);
    dirty_ = true;
}

void KeyValueStore::set_bool(const std::string& key, bool value) {
    set(key, value);
}
void KeyValueStore::set_int(const std::string& key, int32_t value) {
    set(key, value);
}
void KeyValueStore::set_string(const std::string& key, const std::string& value) {
    set(key, value);
}

void KeyValueStore::remove(const std::string& key) {
    if (values_.erase(key)) dirty_ = true;
}

bool KeyValueStore::flush() {
    if (!dirty_) return true;
    if (protect_) {
        set_aside_damaged();
        if (protect_)
            return failed("cannot move the damaged saved data " + path_ + " aside", errno);
    }
    std::string dir = parent_of(path_);
    if (!make_directories(dir)) return failed("cannot create the folder " + dir, errno);
    // Two copies of the game may save at once: without the lock one would rename the
    // other's half-written temp file into place. The lock goes with the process, so a
    // killed writer never holds it.
    WriteLock lock(path_ + ".lock");
    // Renaming over a link would replace the link with a plain file: save through it.
    std::string target = save_target(path_);
    std::string temp = target + ".tmp";
    int fd = open_temp(temp);
    int open_error = errno;
    if (fd < 0 && target != path_) {
        // A link to where nothing can be written (a folder gone, a disk not mounted) would
        // fail every save of the run: the link is moved aside, kept for the player, and the
        // store is saved in its own place.
        const std::string aside = unused_aside_name(".link-");
        if (::rename(path_.c_str(), aside.c_str()) == 0) {
            log_line("the saved data's link " + path_ + " leads nowhere writable; kept it as " +
                     aside + " and saved in its place");
            target = path_;
            temp = target + ".tmp";
            fd = open_temp(temp);
            open_error = errno;
        }
    }
    if (fd < 0) return failed("cannot write the saved data " + temp, open_error);
    const std::string target_dir = parent_of(target);
    bool ok = write_all(fd, to_json(values_)) && ::fsync(fd) == 0;
    int error = ok ? 0 : errno;
    if (::close(fd) != 0 && ok) {  // a delayed write error shows only here
        ok = false;
        error = errno;
    }
    if (ok && ::rename(temp.c_str(), target.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        return failed("cannot write the saved data " + path_, error);
    }
    persist_directory(target_dir);
    dirty_ = false;
    save_error_.clear();
    return true;
}

int KeyValueStore::open_temp(const std::string& temp) {
    int fd = ::open(temp.c_str(),
                    O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd >= 0 || errno == ENOENT || errno == ENOSPC || errno == EROFS || errno == EACCES)
        return fd;
    // Something else holds the temp file's name (a folder, a link, a pipe): it is moved aside
    // like a damaged store, and the save goes on.
    struct stat st {};
    if (::lstat(temp.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return fd;
    const std::string aside = unused_aside_name(".blocked-", temp);
    if (::rename(temp.c_str(), aside.c_str()) != 0) return fd;
    log_line("moved " + temp + ", which was in the way of saving, aside as " + aside);
    return ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                  0644);
}

bool KeyValueStore::failed(const std::string& what, int error) {
    std::string line = what + " (" + std::strerror(error) + ")";
    // A failing save is retried again and again: the log says it once, and again when the
    // reason changes.
    if (line != save_error_) log_line(line);
    save_error_ = line;
    return false;
}

std::string KeyValueStore::to_json(const std::map<std::string, Value>& values) {
    nlohmann::json object = nlohmann::json::object();
    for (const auto& [key, value] : values)
        std::visit([&object, &key = key](const auto& v) { object[key] = v; }, value);
    // Two spaces of indent, keys in order, one pair a line and a newline at the end, so a
    // person can read the file and a change shows as changed lines. JSON texts are UTF-8: a
    // string that is not (nothing the game stores) is written with U+FFFD for its bad bytes.
    std::string text;
    try {
        text = object.dump(2);
    } catch (const nlohmann::json::type_error&) {
        log_warning("a saved text is not UTF-8; its bad bytes are saved as U+FFFD");
        text = object.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
    }
    return text + "\n";
}

bool KeyValueStore::parse_json(const std::string& text, std::map<std::string, Value>& values) {
    values.clear();
    FlatObject reader(values);
    if (nlohmann::json::sax_parse(text, &reader)) return true;
    values.clear();
    return false;
}

}  // namespace engine
