/*
 * Builds the test exchange's scripted scenario and the console profile that goes with it from one
 * list of watched numbers, so the cards the profile asks for are the extensions the exchange
 * announces. Options makes two rules. The first answers one subscribe and then sends the extension
 * list, and the second grants every later subscribe.
 */
#include "bench/support/CardsExchange.h"

#include <nlohmann/json.hpp>

#include "SignedInProfile.h"

namespace cards_exchange {

namespace {

constexpr int kFirstWatched = 3000;

nlohmann::json Extension(const std::string& number, const std::string& display) {
    return {{"Ext", number},
            {"Display", display},
            {"SipAddress", number + "@127.0.0.1"},
            {"Type", 1},
            {"Line", 0}};
}

}  // namespace

std::vector<std::string> Watched(int count) {
    std::vector<std::string> numbers;
    numbers.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        numbers.push_back(std::to_string(kFirstWatched + i));
    }
    return numbers;
}

TestExchangeOptions Options(const std::vector<std::string>& watched) {
    // The operator heads the list, ahead of the watched entries: Watched(2) gives a list of 200,
    // 3000 and 3001.
    nlohmann::json list = nlohmann::json::array({Extension(kOperator, "Operator")});
    for (const std::string& number : watched) {
        list.push_back(Extension(number, "Watched " + number));
    }
    const nlohmann::json granted = {{"method", "subscribe"},
                                    {"action", "answer"},
                                    {"values", nlohmann::json::array({true, 0})}};
    // The console asks for the extension list first; the list follows its answer.
    nlohmann::json extensionList = granted;
    extensionList["times"] = 1;
    extensionList["then"] =
        nlohmann::json::array({{{"method", "Services.CallProcessingService.extlistarrived"},
                                {"params", nlohmann::json::array({"$id", list})}}});
    TestExchangeOptions options;
    options.scenario = {{"users", {{kOperator, kPassword}}},
                        {"rules", nlohmann::json::array({extensionList, granted})}};
    return options;
}

bool WriteProfile(const std::string& dataFolder, int port, const std::vector<std::string>& watched,
                  std::string& error) {
    SignedInProfile profile;
    profile.dataFolder = dataFolder;
    profile.port = port;
    profile.user = kOperator;
    profile.password = kPassword;
    profile.watched = watched;
    profile.updateServer = "http://127.0.0.1:9";
    return WriteSignedInProfile(profile, error);
}

}  // namespace cards_exchange
