// Splitting the SIP addresses that every dialog notification carries: a name-addr with a quoted
// display name and a bare addr-spec, as the dialog reader splits them (scheme optional).
#include <benchmark/benchmark.h>

#include <string>

#include "base/SIPAddress.h"

namespace {

const std::string kNameAddr = "\"Alice Martin\" <sip:201@pbx.example.com>";
const std::string kAddrSpec = "sip:5551234@pbx.example.com";

void SplitWithPort(benchmark::State& state, const std::string& address) {
    std::string displayName, user, host, port;
    for (auto _ : state) {
        bool ok = ParseSIPAddress(address, displayName, user, host, port, true);
        benchmark::DoNotOptimize(ok);
        benchmark::ClobberMemory();
    }
}

void SplitWithRemainder(benchmark::State& state, const std::string& address) {
    std::string displayName, user, host, remainder;
    for (auto _ : state) {
        bool ok = ParseSIPAddressEx(address, displayName, user, host, remainder);
        benchmark::DoNotOptimize(ok);
        benchmark::ClobberMemory();
    }
}

void ParseSIPAddress_NameAddr(benchmark::State& state) {
    SplitWithPort(state, kNameAddr);
}
void ParseSIPAddress_AddrSpec(benchmark::State& state) {
    SplitWithPort(state, kAddrSpec);
}
void ParseSIPAddressEx_NameAddr(benchmark::State& state) {
    SplitWithRemainder(state, kNameAddr);
}
void ParseSIPAddressEx_AddrSpec(benchmark::State& state) {
    SplitWithRemainder(state, kAddrSpec);
}

BENCHMARK(ParseSIPAddress_NameAddr);
BENCHMARK(ParseSIPAddress_AddrSpec);
BENCHMARK(ParseSIPAddressEx_NameAddr);
BENCHMARK(ParseSIPAddressEx_AddrSpec);

}  // namespace
