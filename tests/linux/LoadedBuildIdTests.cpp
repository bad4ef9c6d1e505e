#include <gtest/gtest.h>

#include <dlfcn.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>

#include "platform/linux/system/LoadedBuildId.h"

using namespace davezor;

namespace {

// The id the linker wrote into a file, as readelf reads it.
std::string buildIdOfFile(const std::string& path) {
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(("readelf -n '" + path + "'").c_str(), "r"),
                                               ::pclose);
    std::string text;
    std::array<char, 4096> chunk{};
    while (pipe && std::fgets(chunk.data(), chunk.size(), pipe.get()) != nullptr)
        text += chunk.data();
    std::smatch m;
    return std::regex_search(text, m, std::regex("Build ID: ([0-9a-f]+)")) ? m[1].str() : "";
}

TEST(LoadedBuildId, IsTheIdTheLinkerWroteIntoTheLoadedFile) {
    // A library this program links (the C library), and this program itself.
    Dl_info info{};
    const auto* inLibrary = reinterpret_cast<const void*>(&::dlopen);
    ASSERT_NE(::dladdr(inLibrary, &info), 0);
    const std::string library = buildIdOfFile(info.dli_fname);
    ASSERT_FALSE(library.empty()) << info.dli_fname << " has no build id";
    EXPECT_EQ(loadedBuildId(inLibrary), library);

    const std::string self = buildIdOfFile(std::filesystem::read_symlink("/proc/self/exe"));
    ASSERT_FALSE(self.empty());
    EXPECT_EQ(privateLibraryBuildId(), self);
    EXPECT_NE(self, library);
    // An address in no loaded object.
    EXPECT_EQ(loadedBuildId(reinterpret_cast<const void*>(std::uintptr_t{16})), "");
}

}  // namespace
