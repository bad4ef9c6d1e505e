#pragma once

#include <map>
#include <optional>
#include <string>

namespace davezor {

// The per-user defaults of the application's domain: a data value (raw bytes) per key.
class DefaultsStore {
public:
    virtual ~DefaultsStore() = default;
    virtual std::optional<std::string> data(const std::string& key) const = 0;
    // Replaces the value; false when it could not be stored (the old value then stays).
    virtual bool setData(const std::string& key, const std::string& bytes) = 0;
    virtual void remove(const std::string& key) = 0;
};

// One file per key in a folder of its own (0700), each written atomically (temporary
// file in the same folder, fsync, rename) and readable only by the user (0600).
class FileDefaultsStore final : public DefaultsStore {
public:
    explicit FileDefaultsStore(std::string folder);
    std::optional<std::string> data(const std::string& key) const override;
    bool setData(const std::string& key, const std::string& bytes) override;
    void remove(const std::string& key) override;
    const std::string& folder() const { return folder_; }
    // Path of the file holding a key; empty for a key that cannot name a file.
    std::string pathFor(const std::string& key) const;

private:
    std::string folder_;
};

// For tests.
class MemoryDefaultsStore final : public DefaultsStore {
public:
    std::optional<std::string> data(const std::string& key) const override {
        auto it = values_.find(key);
        if (it == values_.end()) return std::nullopt;
        return it->second;
    }
    bool setData(const std::string& key, const std::string& bytes) override {
        ++writes_;
        if (failWrites_) return false;
        values_[key] = bytes;
        return true;
    }
    void remove(const std::string& key) override { values_.erase(key); }
    int writeCount() const { return writes_; }
    void setFailWrites(bool fail) { failWrites_ = fail; }

private:
    std::map<std::string, std::string> values_;
    int writes_ = 0;
    bool failWrites_ = false;
};

// Writes bytes to a path atomically with mode 0600, creating the parent folder (0700).
bool writeFileAtomically(const std::string& path, const std::string& bytes);
// Writes every byte to a file descriptor, going on after interruptions.
bool writeAll(int fd, const std::string& bytes);
std::optional<std::string> readFile(const std::string& path);

}  // namespace davezor
