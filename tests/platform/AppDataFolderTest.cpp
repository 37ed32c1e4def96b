/*
 * Checks GetAppDataFolder against a table of XDG_DATA_HOME and HOME settings. An absolute
 * XDG_DATA_HOME is used with or without a trailing slash. A relative, empty or unset one falls
 * back to .local/share under HOME. Without an absolute HOME, the result is empty.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>

#include "platform/AppDataFolder.h"

namespace {

// Sets or unsets one environment variable for the test's lifetime.
class ScopedEnv {
public:
    // The earlier value, if any, is remembered before the change, so the destructor can put it
    // back.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        if (value != nullptr) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~ScopedEnv() {
        // A variable that was unset before is unset again rather than left set.
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(AppDataFolder, FollowsTheXdgDataFolder) {
    struct Row {
        const char* xdg;
        const char* home;
        const char* folder;
    };
    const Row rows[] = {
        {"/data/user", "/home/u", "/data/user/Quorvel Technologies/Halyx/"},
        {"/data/user/", "/home/u", "/data/user/Quorvel Technologies/Halyx/"},
        {"relative/path", "/home/u", "/home/u/.local/share/Quorvel Technologies/Halyx/"},
        {nullptr, "/home/u", "/home/u/.local/share/Quorvel Technologies/Halyx/"},
        {"", "/home/u", "/home/u/.local/share/Quorvel Technologies/Halyx/"},
        {nullptr, nullptr, ""},
        {nullptr, "relative", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.xdg ? row.xdg : "(unset)") + " " +
                     (row.home ? row.home : "(unset)"));
        ScopedEnv xdg("XDG_DATA_HOME", row.xdg);
        ScopedEnv home("HOME", row.home);
        EXPECT_EQ(row.folder, GetAppDataFolder());
    }
}

}  // namespace
