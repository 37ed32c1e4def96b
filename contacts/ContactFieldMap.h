#pragma once

#include <map>
#include <string>
#include <utility>

// The input of CContactStore::AddContact: label -> (is-number flag, value). The labels compare
// byte by byte as unsigned characters, so "Business2:" comes before "Business:" and upper-case
// letters before lower-case ones; a contact's numbers come out in this order.
using ContactFieldMap = std::map<std::string, std::pair<int, std::string>>;
