#pragma once

#include <memory>
#include <string>
#include <vector>

class CHalyxApp;
class TestExchange;

// The console as halyx starts it (app/Program.h) for the whole-program window benchmarks: the
// cards exchange started on loopback (bench/support/CardsExchange.h) with the watched extensions,
// a throwaway profile in folder signed in to it with them as cards, the update check pointed at a
// closed loopback port so that nothing leaves this machine. It connects at once instead of a
// second later. Null (and why) when the exchange or the console did not start.
std::unique_ptr<CHalyxApp> StartBenchConsole(const std::string& folder, TestExchange& exchange,
                                             const std::vector<std::string>& watched,
                                             std::string& error);
