#pragma once

#include <stdlib.h>

#include <clocale>

// Runs the process in a French locale while it exists (day and month names, decimal comma), and
// back in the C locale afterwards. Where no French locale is installed system-wide, the one the
// build compiled is used (through LOCPATH, the folder the including test names as
// HALYX_TEST_LOCALES). Available() is false where neither exists.
class FrenchLocale {
public:
    FrenchLocale() {
        static const bool found = Find();
        if (found && std::setlocale(LC_ALL, "fr_FR.UTF-8") != nullptr) {
            active_ = true;
        }
    }
    ~FrenchLocale() { std::setlocale(LC_ALL, "C"); }
    FrenchLocale(const FrenchLocale&) = delete;
    FrenchLocale& operator=(const FrenchLocale&) = delete;

    bool Available() const { return active_; }

private:
    static bool Find() {
        if (std::setlocale(LC_ALL, "fr_FR.UTF-8") == nullptr) {
            setenv("LOCPATH", HALYX_TEST_LOCALES, 1);
            if (std::setlocale(LC_ALL, "fr_FR.UTF-8") == nullptr) {
                unsetenv("LOCPATH");
                return false;
            }
        }
        std::setlocale(LC_ALL, "C");
        return true;
    }

    bool active_ = false;
};
