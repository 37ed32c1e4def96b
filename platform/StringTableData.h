#pragma once

#include <cstddef>
#include <cstdint>

// The compiled string tables, one per language, each sorted by id. Made at build time from
// resources/strings by tools/make_string_table.py.
namespace strings::data {

struct Entry {
    uint32_t id;
    const char* text;
};

struct Table {
    uint16_t language;
    const Entry* entries;
    std::size_t count;
};

extern const Table kTables[];
extern const std::size_t kTableCount;

}  // namespace strings::data
