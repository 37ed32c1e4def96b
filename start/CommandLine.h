#pragma once

#include <string>
#include <vector>

// What halyx's command line asks for. It is read before any window exists, so that --help,
// --version and a wrong command line need no display. The toolkit's own options ("-platform
// offscreen", "-session ID" of a desktop's session restore, "-style fusion", ...) are let through
// for the application object to take.
struct CommandLine {
    enum class Action {
        Run,          // start the console (with the number, when one was given)
        ShowHelp,     // print text on standard output and end with success
        ShowVersion,  // the same, with the version
        Refuse,       // print text on standard error and end with the usage code
    };
    Action action = Action::Run;
    // Run: the number to put into the phone pane ("201", "+15550100"); empty: none.
    std::string number;
    // What to print for the other actions.
    std::string text;

    // arguments as main has them, the program's own path first; version as --version shows it.
    static CommandLine Parse(const std::vector<std::string>& arguments, const std::string& version);
};
