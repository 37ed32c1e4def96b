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
// Writes the console's profile into the data folder: the operator signed in to the exchange at
// port with the watched extensions as cards, the update check pointed at a closed loopback port
// so that nothing leaves this machine. False (and why) when it cannot be made.
bool WriteProfile(const std::string& dataFolder, int port, const std::vector<std::string>& watched,
                  std::string& error);

}  // namespace cards_exchange
