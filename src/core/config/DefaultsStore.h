#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "config/StorageProblems.h"

namespace davezor {

// The per-user defaults of the application's domain: a data value (raw bytes) per key.
class DefaultsStore {
public:
    // A value as read: bytes when there is one; `error` (an errno) when something is there
    // that could not be read. Neither means the key holds nothing.
    struct Read {
        std::optional<std::string> bytes;
        int error = 0;
        bool unreadable() const { return error != 0; }
    };

    virtual ~DefaultsStore() = default;
    virtual Read read(const std::string& key) const = 0;
    // The value, or nothing when the key is absent or could not be read.
    std::optional<std::string> data(const std::string& key) const { return read(key).bytes; }
    // Replaces the value; false when it could not be stored (the old value then stays).
    // A key whose value could not be read is never written in the same run.
    virtual bool setData(const std::string& key, const std::string& bytes) = 0;
    // Replaces the value as atomically as setData, but need not wait for it to reach the
    // disk where the file system keeps a replacing write whole across a power cut anyway.
    // For values written often whose last few minutes may be lost to a power cut.
    virtual bool setDataRelaxed(const std::string& key, const std::string& bytes) {
        return setData(key, bytes);
    }
    virtual void remove(const std::string& key) = 0;
    // The keys that start with `prefix`.
    virtual std::vector<std::string> keysWithPrefix(const std::string& prefix) const = 0;
    // Tells the user that a damaged value of `key` was copied to `keptKey`.
    virtual void noteDamaged(const std::string& key, const std::string& keptKey) {
        (void)key;
        (void)keptKey;
    }
};

// One file per key in a folder of its own, each written atomically (temporary file beside
// it, fsync, rename) and readable only by the user (0600). A missing folder is created
// 0700; an existing one keeps its mode. A key that is a symbolic link stays one: its target
// is replaced. Failures go to the problem sink, if there is one.
class FileDefaultsStore final : public DefaultsStore {
public:
    // A file larger than this is not read into memory at all: it is left alone as
    // unreadable (EFBIG). Far past any value the program writes.
    static constexpr std::size_t maxFileBytes = 8 * 1024 * 1024;

    explicit FileDefaultsStore(std::string folder, StorageProblemSink* problems = nullptr);
    Read read(const std::string& key) const override;
    bool setData(const std::string& key, const std::string& bytes) override;
    bool setDataRelaxed(const std::string& key, const std::string& bytes) override;
    void remove(const std::string& key) override;
    std::vector<std::string> keysWithPrefix(const std::string& prefix) const override;
    void noteDamaged(const std::string& key, const std::string& keptKey) override;
    const std::string& folder() const { return folder_; }
    // Path of the file holding a key; empty for a key that cannot name a file.
    std::string pathFor(const std::string& key) const;

private:
    void report(StorageAction action, const std::string& path, int error) const;
    bool write(const std::string& key, const std::string& bytes, bool durable);

    std::string folder_;
    StorageProblemSink* problems_;
    mutable std::mutex mutex_;
    mutable std::set<std::string> unreadable_;  // keys left alone for this run
};

// For tests.
class MemoryDefaultsStore final : public DefaultsStore {
public:
    Read read(const std::string& key) const override {
        if (auto e = readErrors_.find(key); e != readErrors_.end()) {
            unreadable_.insert(key);
            return {std::nullopt, e->second};
        }
        auto it = values_.find(key);
        if (it == values_.end()) return {};
        return {it->second, 0};
    }
    bool setData(const std::string& key, const std::string& bytes) override {
        ++writes_;
        if (failWrites_ || unreadable_.count(key) || failKeys_.count(key)) return false;
        values_[key] = bytes;
        return true;
    }
    void remove(const std::string& key) override { values_.erase(key); }
    std::vector<std::string> keysWithPrefix(const std::string& prefix) const override {
        std::vector<std::string> out;
        for (const auto& [k, v] : values_) {
            if (k.compare(0, prefix.size(), prefix) == 0) out.push_back(k);
        }
        return out;
    }
    void noteDamaged(const std::string& key, const std::string& keptKey) override {
        damaged_.emplace_back(key, keptKey);
    }
    int writeCount() const { return writes_; }
    void setFailWrites(bool fail) { failWrites_ = fail; }
    // Writes of this one key fail (a copy that cannot be made, say).
    void setFailWrites(const std::string& key, bool fail) {
        if (fail) {
            failKeys_.insert(key);
        } else {
            failKeys_.erase(key);
        }
    }
    // Reading the key fails with this errno (0: reads normally again).
    void setReadError(const std::string& key, int error) {
        if (error == 0) {
            readErrors_.erase(key);
        } else {
            readErrors_[key] = error;
        }
    }
    const std::vector<std::pair<std::string, std::string>>& damagedNotes() const {
        return damaged_;
    }

private:
    std::map<std::string, std::string> values_;
    std::map<std::string, int> readErrors_;
    mutable std::set<std::string> unreadable_;
    std::set<std::string> failKeys_;
    std::vector<std::pair<std::string, std::string>> damaged_;
    int writes_ = 0;
    bool failWrites_ = false;
};

// How many copies of damaged values are kept per key; older ones are removed.
inline constexpr std::size_t keptAsideCopies = 3;

// Copies a damaged value of `key` beside it as "<key>.unreadable-<stamp>" (with "-2", "-3"
// … when that name holds other bytes), then removes all but the newest `keptAsideCopies`
// copies. An equal copy already there counts as kept. False when the copy could not be
// written: the damaged value must then not be replaced either.
bool keepDamagedCopy(DefaultsStore& store, const std::string& key, const std::string& bytes,
                     const std::string& stamp);

// Writes bytes to a path atomically with mode 0600, creating a missing parent folder (0700).
// A symbolic link at `path` is kept and its target replaced. On failure answers false and
// sets `error` (an errno) when given.
// `durable` false skips the two fsyncs where the file system orders a file's data before
// the rename that replaces it (ext4's auto_da_alloc, btrfs; tmpfs keeps nothing anyway):
// a power cut then leaves the old or the new contents, never a torn file. Elsewhere the
// write is durable regardless.
bool writeFileAtomically(const std::string& path, const std::string& bytes, int* error = nullptr,
                         bool durable = true);
// Whether a replacing rename in `folder` is kept whole across a power cut without fsync.
bool renameKeepsDataWhole(const std::string& folder);
// Writes every byte to a file descriptor, going on after interruptions.
bool writeAll(int fd, const std::string& bytes);
// The whole file; nothing when it cannot be read, for whatever reason.
std::optional<std::string> readFile(const std::string& path);
// The whole file, or why it could not be read (ENOENT: there is none). A folder or another
// file that is not a regular one is EISDIR / EINVAL; a file of more than `maxBytes`, EFBIG.
std::optional<std::string> readFile(const std::string& path, int& error,
                                    std::size_t maxBytes = SIZE_MAX);
// Creates the missing folders of `path`, the new ones 0700; never changes an existing one.
// False (with errno in `error`) when the folder is not there afterwards.
bool makeMissingFolders(const std::string& path, int* error = nullptr);

}  // namespace davezor
