#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CHalyxApp;

// The console as halyx starts it (app/Program.h) for the whole-program window benchmarks: a
// throwaway profile in folder signed in to the exchange on loopback at port (the cards
// exchange's operator and password), the watched extensions as cards, the update check pointed at
// a closed loopback port so that nothing leaves this machine. It connects at once instead of a
// second later. Null (and why) when it did not start.
std::unique_ptr<CHalyxApp> StartBenchConsole(const std::string& folder, uint16_t port,
                                             const std::vector<std::string>& watched,
                                             std::string& error);
