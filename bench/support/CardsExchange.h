#pragma once

#include <string>
#include <vector>

#include "support/TestExchange.h"

// The test exchange as the window benchmarks use it: it knows the operator "200" (password
// "secret"), grants every subscription, and answers the console's first subscription, the
// extension list, at once with the operator and the watched extensions. A console signs in with
// a card for each without the benchmark's help, as fast as the link allows.
namespace cards_exchange {

inline constexpr char kOperator[] = "200";
inline constexpr char kPassword[] = "secret";

// "3000", "3001", ...: count extensions to watch.
std::vector<std::string> Watched(int count);
TestExchangeOptions Options(const std::vector<std::string>& watched);

}  // namespace cards_exchange
