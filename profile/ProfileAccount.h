#pragma once

#include <string>

// One row of table accounts. The password is the clear text in memory only; the table keeps it
// encrypted.
struct ProfileAccount {
    std::string user;
    std::string password;
    int logged = 0;          // 1 for the account opened at start-up
    std::string login_time;  // "%d-%m-%Y %H:%M:%S", local time of creation
    std::string description;

    bool operator==(const ProfileAccount&) const = default;
};
