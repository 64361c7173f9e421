// The persisted key-value store: bool, integer and string values by name, kept in memory
// and written to disk only when flush() is asked for. The file is a flat JSON object
// ("store.json" in the user's data directory) so a person can read and fix it.
//
// Writing is atomic: a temp file beside the store is written, synced and renamed over the
// old one, so a crash or a kill leaves either the old or the new file, never a torn one.
// A file that cannot be read (garbage, truncated, not one flat object of bools, integers
// and strings) is renamed aside, kept for a person to look at, and the store starts empty.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace engine {

// Where the player's saved data lives: the folder the program chose at start-up (the game's
// choice is app::find_data_dir); until then, or after an empty choice, $RAINFOLD_DATA_DIR as
// the tests and tools set it, else rainfold-data in the working folder. Not created here.
std::string user_data_directory();
void set_user_data_directory(const std::string& dir);

// Creates the directory and its parents; true when it exists afterwards. Folders it makes
// are the player's alone (0700, as the XDG rules ask); existing ones keep their modes.
bool make_directories(const std::string& path);

class KeyValueStore {
public:
    using Value = std::variant<bool, int32_t, std::string>;

    static constexpr const char* kFileName = "store.json";
    // A larger file is not ours: it is set aside rather than read into memory.
    static constexpr size_t kMaxFileSize = 8 * 1024 * 1024;

    // The store of the running game, opened on first use from the user's data directory.
    // What is still unflushed when the program ends normally is written then.
    static KeyValueStore& shared();

    // A store backed by the given file, read at once.
    explicit KeyValueStore(const std::string& path);

    // Opens the store on `path` and reads it, dropping unflushed changes: the constructor's
    // first read, and tests that read a file again.
    void reopen(const std::string& path);
    void reload() { reopen(path_); }

    // Missing keys and values of another type give the fallback.
    bool get_bool(const std::string& key, bool fallback = false) const;
    int32_t get_int(const std::string& key, int32_t fallback = 0) const;
    std::string get_string(const std::string& key, const std::string& fallback = "") const;
    bool contains(const std::string& key) const { return values_.count(key) != 0; }

    void set_bool(const std::string& key, bool value);
    void set_int(const std::string& key, int32_t value);
    void set_string(const std::string& key, const std::string& value);
    void remove(const std::string& key);

    // Writes the store to disk when it changed since the last write. False (and a log
    // line) when the file could not be written; the values stay in memory.
    bool flush();
    // True when everything set is on disk.
    bool saved() const { return !dirty_; }
    // Why the last flush failed (with the system's reason); empty once a flush succeeds.
    const std::string& save_error() const { return save_error_; }

    // Keeps a copy of the store file beside it, named like a damaged file, for a value that
    // turned out unusable (the store itself stays as it is). Returns the copy's path, empty
    // when none could be written.
    std::string keep_copy_aside();

    const std::string& path() const { return path_; }
    // Where the last damaged file was moved or copied, empty when none was.
    const std::string& set_aside_path() const { return set_aside_; }

    // The JSON text of a set of values, and the reverse; parse_json returns false for
    // anything that is not one flat object of bools, 32-bit integers and strings.
    static std::string to_json(const std::map<std::string, Value>& values);
    static bool parse_json(const std::string& text, std::map<std::string, Value>& values);

private:
    void set(const std::string& key, Value value);
    void set_aside_damaged();
    // A free name beside `of` (the store file when empty): of + kind + a time stamp.
    std::string unused_aside_name(const char* kind = ".damaged-", const std::string& of = "") const;
    int open_temp(const std::string& temp);
    bool failed(const std::string& what, int error);
    // Reads a file of the store's own layout whose only faults are in some of its lines:
    // the sound lines go in `values`, the keys of the others in `lost`. False otherwise.
    static bool salvage_lines(const std::string& text, std::map<std::string, Value>& values,
                              std::vector<std::string>& lost);

    std::string path_;
    std::map<std::string, Value> values_;
    bool dirty_ = false;
    bool protect_ = false;  // a damaged file could not be moved aside: never overwrite it
    std::string set_aside_;
    std::string save_error_;
};

}  // namespace engine
