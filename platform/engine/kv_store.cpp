/*
 * Keeps named booleans, 32-bit integers and strings in memory and stores them as one JSON object
 * in a file. reopen() loads the file through Parser; the setters change only values_ and mark it
 * dirty, and flush() writes it back by way of a temp file and a rename, under a lock. A file that
 * cannot be read or parsed is moved aside, and while that fails protect_ keeps flush() from
 * writing over it. Changes reach the store file only through flush(), so a caller that needs a
 * value kept must call it and look at the result.
 */
#include "platform/engine/kv_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>

#include "platform/engine/durable_storage.h"
#include "platform/engine/file_read.h"
#include "platform/engine/log.h"

namespace engine {
namespace {

void log_line(const std::string& text) {
    log_warning("%s", text.c_str());
}

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

// "a/b" gives "a", "/b" gives "/" and a bare "b" gives ".", so the result is never empty.
std::string parent_of(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Where a save lands: the file itself, or what a symbolic link in its place points to (the
// player may keep the store elsewhere and link it here). A link cycle gives the path itself.
std::string save_target(const std::string& path) {
    // readlink resolves one link at a time, so a chain is followed by hand. A relative target
    // counts from the folder of the link itself: "/a/s" pointing to "b/t" gives "/a/b/t".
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

// lstat looks at the link itself, so a dangling link still counts as existing and its name is not
// reused.
bool path_exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// ---- reading -------------------------------------------------------------------------

class Parser {
public:
    // Keeps a reference, so the text must outlive the parser. i_ moves forward only and is not
    // reset, so use one parser for one call of object().
    explicit Parser(const std::string& text) : s_(text) {}

    // Reads one flat object and requires the end of the text after it; a nested object or array is
    // refused by value(). On failure out may hold the pairs read so far.
    bool object(std::map<std::string, KeyValueStore::Value>& out) {
        space();
        if (!take('{')) return false;
        space();
        if (take('}')) return end();
        for (;;) {
            std::string key;
            space();
            if (!string(key)) return false;
            space();
            if (!take(':')) return false;
            space();
            KeyValueStore::Value value;
            if (!this->value(value)) return false;
            out[key] = std::move(value);
            space();
            // A key must follow the comma, so {"a":1,} fails at the next string().
            if (take(',')) continue;
            if (take('}')) return end();
            return false;
        }
    }

private:
    bool end() {
        space();
        return i_ == s_.size();
    }
    void space() {
        while (i_ < s_.size() &&
               (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\n' || s_[i_] == '\r'))
            ++i_;
    }
    bool take(char c) {
        if (i_ < s_.size() && s_[i_] == c) {
            ++i_;
            return true;
        }
        return false;
    }
    // Moves on only after a full match, so a failed try leaves i_ in place for the next one.
    // compare() clips at the end of the text.
    bool word(const char* w) {
        size_t n = std::strlen(w);
        if (s_.compare(i_, n, w) != 0) return false;
        i_ += n;
        return true;
    }

    bool value(KeyValueStore::Value& out) {
        if (i_ >= s_.size()) return false;
        char c = s_[i_];
        if (c == '"') {
            std::string text;
            if (!string(text)) return false;
            out = std::move(text);
            return true;
        }
        if (word("true")) {
            out = true;
            return true;
        }
        if (word("false")) {
            out = false;
            return true;
        }
        return integer(out);
    }

    // Only whole numbers that fit 32 bits: the store holds nothing else.
    bool integer(KeyValueStore::Value& out) {
        bool negative = take('-');
        size_t start = i_;
        int64_t v = 0;
        while (i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9') {
            v = v * 10 + (s_[i_] - '0');
            // Checked per digit, so v cannot overflow however long the number is. 2^31 itself is
            // let through because -2147483648 needs it; the range check below refuses it without
            // the sign.
            if (v > int64_t{1} << 31) return false;
            ++i_;
        }
        size_t digits = i_ - start;
        // Refuses a bare "-" and leading zeros: "0" passes, "07" does not.
        if (digits == 0 || (digits > 1 && s_[start] == '0')) return false;
        if (negative) v = -v;
        if (v < INT32_MIN || v > INT32_MAX) return false;
        out = static_cast<int32_t>(v);
        return true;
    }

    bool hex4(uint32_t& out) {
        if (s_.size() - i_ < 4) return false;
        out = 0;
        for (int k = 0; k < 4; ++k) {
            char c = s_[i_++];
            out <<= 4;
            if (c >= '0' && c <= '9')
                out |= static_cast<uint32_t>(c - '0');
            else if (c >= 'a' && c <= 'f')
                out |= static_cast<uint32_t>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                out |= static_cast<uint32_t>(c - 'A' + 10);
            else
                return false;
        }
        return true;
    }

    // Puts the high bits in the lead byte and six bits in each byte after it: 0xe9 becomes 0xc3
    // 0xa9. string() joins surrogate pairs before calling, so no lone half arrives here.
    static void utf8(uint32_t cp, std::string& out) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xc0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3f));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xe0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
            out += static_cast<char>(0x80 | (cp & 0x3f));
        } else {
            out += static_cast<char>(0xf0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3f));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
            out += static_cast<char>(0x80 | (cp & 0x3f));
        }
    }

    // Appends to out, so callers pass an empty string. Bytes of 0x80 and above are copied as they
    // are.
    bool string(std::string& out) {
        if (!take('"')) return false;
        while (i_ < s_.size()) {
            unsigned char c = static_cast<unsigned char>(s_[i_++]);
            if (c == '"') return true;
            if (c < 0x20) return false;
            if (c != '\\') {
                out += static_cast<char>(c);
                continue;
            }
            if (i_ >= s_.size()) return false;
            char e = s_[i_++];
            switch (e) {
                case '"':
                    out += '"';
                    break;
                case '\\':
                    out += '\\';
                    break;
                case '/':
                    out += '/';
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'u': {
                    uint32_t cp = 0;
                    if (!hex4(cp)) return false;
                    if (cp >= 0xd800 && cp < 0xdc00) {
                        uint32_t low = 0;
                        if (!word("\\u") || !hex4(low) || low < 0xdc00 || low >= 0xe000)
                            return false;
                        cp = 0x10000 + ((cp - 0xd800) << 10) + (low - 0xdc00);
                    } else if (cp >= 0xdc00 && cp < 0xe000) {
                        return false;
                    }
                    utf8(cp, out);
                    break;
                }
                default:
                    return false;
            }
        }
        return false;  // the text ended inside the string
    }

    const std::string& s_;
    size_t i_ = 0;
};

// ---- writing -------------------------------------------------------------------------

void quote(const std::string& text, std::string& out) {
    out += '"';
    // unsigned char matters: with a signed char, bytes from 0x80 up would test below 0x20 and be
    // escaped.
    for (unsigned char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    out += '"';
}

// write() may take only part of the data, so the loop goes on from done; EINTR means a signal came
// first and the call is repeated.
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
        // A signal can interrupt the wait, so EINTR is retried; any other flock error lets the
        // write go on unlocked.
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

// The first match wins. The override is used as it stands, even when relative; the last result is
// relative to the working folder, for a start without HOME.
std::string user_data_directory() {
    std::string dir = env("RAINFOLD_DATA_DIR");
    if (!dir.empty()) return dir;
    std::string xdg = env("XDG_DATA_HOME");
    if (!xdg.empty() && xdg[0] == '/') return xdg + "/rainfold";  // relative values are ignored
    std::string home = env("HOME");
    if (!home.empty()) return home + "/.local/share/rainfold";
    return "rainfold-data";
}

// Creates each prefix in turn: for "/a/b" first "/a", then "/a/b". The search starts at pos + 1,
// so the leading slash is no prefix of its own.
bool make_directories(const std::string& path) {
    if (path.empty()) return false;
    std::string partial;
    size_t pos = 0;
    while (pos != std::string::npos) {
        pos = path.find('/', pos + 1);
        partial = path.substr(0, pos);
        if (partial.empty()) continue;
        if (::mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
    // mkdir gives EEXIST for a plain file of that name too, so the last check asks for a folder.
    // stat follows links, so a linked folder counts.
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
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

KeyValueStore::KeyValueStore(std::string path) {
    reopen(path);
}

// Forgets all state first, so changes not yet flushed are dropped. values_ is filled only after a
// full parse; in every other case the store starts empty.
void KeyValueStore::reopen(const std::string& path) {
    path_ = path;
    values_.clear();
    dirty_ = false;
    protect_ = false;
    set_aside_.clear();
    std::string text;
    int error = 0;
    if (!read_file(path_, text, error)) {
        if (error == ENOENT) return;  // first start: nothing saved yet
        log_line("the saved data " + path_ + " cannot be read (" + std::strerror(error) + ")");
        set_aside_damaged();
        return;
    }
    std::map<std::string, Value> read;
    if (!parse_json(text, read)) {
        log_line("the saved data " + path_ + " is damaged");
        set_aside_damaged();
        return;
    }
    values_ = std::move(read);
}

std::string KeyValueStore::unused_aside_name() const {
    char stamp[32];
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::string base = path_ + ".damaged-" + stamp;
    std::string target = base;
    for (int n = 2; path_exists(target) && n < 1000; ++n) target = base + "-" + std::to_string(n);
    return target;
}

// protect_ tells flush() whether the old file is still in the way: cleared once it is moved or
// gone, set when the rename fails.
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

// Copies the file as it is on disk, or the values in memory when it cannot be read, and leaves the
// store file alone. Returns the copy's path, or an empty string on failure.
std::string KeyValueStore::keep_copy_aside() {
    std::string text;
    int error = 0;
    if (!read_file(path_, text, error)) text = to_json(values_);
    std::string target = unused_aside_name();
    // O_EXCL makes the open fail if another process took the name after the check.
    int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return {};
    bool ok = write_all(fd, text) && ::fsync(fd) == 0;
    // close() comes first in the expression so that the descriptor is closed even when the write
    // failed.
    ok = ::close(fd) == 0 && ok;
    if (!ok) {
        ::unlink(target.c_str());
        return {};
    }
    set_aside_ = target;
    persist_directory(parent_of(path_));
    return target;
}

// A value of another kind gives the fallback as well: an integer 1 is not read as true. get_int
// and get_string follow the same rule.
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
    // An equal value leaves dirty_ alone and saves a write. Values of different kinds are unequal,
    // so replacing 1 by true does count.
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

// Returns true when nothing had to be saved. dirty_ is cleared only after the rename, so a failed
// save is tried again at the next call.
bool KeyValueStore::flush() {
    if (!dirty_) return true;
    if (protect_) {
        set_aside_damaged();
        if (protect_) return false;
    }
    std::string dir = parent_of(path_);
    if (!make_directories(dir)) {
        log_line("cannot create the folder " + dir + " for the saved data");
        return false;
    }
    // Two copies of the game may save at once: without the lock one would rename the
    // other's half-written temp file into place. The lock goes with the process, so a
    // killed writer never holds it.
    WriteLock lock(path_ + ".lock");
    // Renaming over a link would replace the link with a plain file: save through it.
    const std::string target = save_target(path_);
    const std::string target_dir = parent_of(target);
    // The temp file lies beside the target, since rename() works only within one file system.
    std::string temp = target + ".tmp";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        log_line("cannot write the saved data " + temp + " (" + std::strerror(errno) + ")");
        return false;
    }
    // fsync comes before the rename: otherwise a crash could leave the store's name on a file
    // whose data never reached the disk.
    bool ok = write_all(fd, to_json(values_)) && ::fsync(fd) == 0;
    // Taken before close() and unlink(), which may change errno.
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
        log_line("cannot write the saved data " + path_ + " (" + std::strerror(error) + ")");
        ::unlink(temp.c_str());
        return false;
    }
    persist_directory(target_dir);
    dirty_ = false;
    return true;
}

// The map is sorted, so equal values give equal text. first puts a comma before each pair but the
// first, and turns an empty map into "{}".
std::string KeyValueStore::to_json(const std::map<std::string, Value>& values) {
    std::string out = "{";
    bool first = true;
    for (const auto& [key, value] : values) {
        out += first ? "\n  " : ",\n  ";
        first = false;
        quote(key, out);
        out += ": ";
        if (const bool* b = std::get_if<bool>(&value)) {
            out += *b ? "true" : "false";
        } else if (const int32_t* i = std::get_if<int32_t>(&value)) {
            out += std::to_string(*i);
        } else {
            quote(std::get<std::string>(value), out);
        }
    }
    out += first ? "}\n" : "\n}\n";
    return out;
}

// Clears values on failure too, since the parser may have stored some pairs before the error.
bool KeyValueStore::parse_json(const std::string& text, std::map<std::string, Value>& values) {
    values.clear();
    Parser parser(text);
    if (parser.object(values)) return true;
    values.clear();
    return false;
}

}  // namespace engine
