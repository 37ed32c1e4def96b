#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

// The attributes of one element, in document order, with their values as the document holds them.
class AttrVector {
public:
    explicit AttrVector(size_t initialCapacity = 10) { attrs_.reserve(initialCapacity); }

    void Clear() { attrs_.clear(); }
    void Add(std::string name, std::string value) {
        attrs_.emplace_back(std::move(name), std::move(value));
    }
    size_t Size() const { return attrs_.size(); }
    const std::string& Name(size_t i) const { return attrs_[i].first; }
    const std::string& Value(size_t i) const { return attrs_[i].second; }

private:
    std::vector<std::pair<std::string, std::string>> attrs_;
};
