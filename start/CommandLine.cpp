/*
 * Turns main's arguments into a CommandLine before any application object exists. A
 * QCommandLineParser gets its own help and version options, the toolkit's options registered but
 * hidden, and one optional positional number checked by DialableNumber::Of. The checks run in a
 * fixed order, and the first that applies returns: a parse error, then help, then version, then
 * the count of positional arguments, then the number itself. Every message names the program by
 * the file name of the first argument.
 */
#include "start/CommandLine.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QStringList>
#include <optional>

#include "start/DialableNumber.h"
#include "start/ExitCodes.h"

namespace {

// The toolkit's options a desktop or a user may pass: with a value, and without one.
constexpr const char* kToolkitValueOptions[] = {
    "platform",    "platformpluginpath", "platformtheme",
    "plugin",      "qmljsdebugger",      "qwindowgeometry",
    "qwindowicon", "qwindowtitle",       "session",
    "display",     "geometry",           "style",
    "stylesheet",
};
constexpr const char* kToolkitFlagOptions[] = {"reverse", "widgetcount", "nograb", "dograb",
                                               "sync"};

constexpr const char* kDescription =
    "Halyx Console: the operator's console of an IP telephone exchange.\n"
    "\n"
    "A number, or a tel:, sip: or callto: address (\"tel:201\", \"sip:201@exchange\",\n"
    "\"callto:201\"), is put into the phone pane, ready to be dialled with Enter. When a\n"
    "console already runs on this profile, the number is handed to it and this start ends.";

// An argument from outside, shown in a message: quoted, and cut short when long.
std::string Quoted(const std::string& argument) {
    // An argument of 100 characters is shown as its first 80 followed by "...", all inside quotes;
    // one of 80 or fewer is shown whole.
    constexpr size_t kShown = 80;
    return "\"" + (argument.size() > kShown ? argument.substr(0, kShown) + "..." : argument) + "\"";
}

}  // namespace

CommandLine CommandLine::Parse(const std::vector<std::string>& arguments,
                               const std::string& version) {
    // "/usr/bin/halyx" gives "halyx"; with no arguments at all the fixed name stands in.
    const std::string program =
        arguments.empty()
            ? std::string("halyx")
            : QFileInfo(QString::fromStdString(arguments.front())).fileName().toStdString();
    QStringList list;
    for (const std::string& argument : arguments) {
        // Arguments are decoded in the local 8-bit encoding, as main receives them.
        list << QString::fromLocal8Bit(argument.data(), static_cast<qsizetype>(argument.size()));
    }
    // parse takes the first entry as the program and skips it, so an empty list gets the program
    // name first and no real argument is lost.
    if (list.isEmpty()) {
        list << QString::fromStdString(program);
    }

    QCommandLineParser parser;
    // "-platform offscreen" and "-session ID" are the toolkit's single-dash long options.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(kDescription);
    // The toolkit's own help option would offer --help-all for options it cannot list before
    // the application object exists.
    const QCommandLineOption help(QStringList{"h", "help"}, "Displays this help.");
    parser.addOption(help);
    const QCommandLineOption showVersion = parser.addVersionOption();
    // Registered, the toolkit's options are not refused as unknown; hidden, they stay out of the
    // help text.
    for (const char* name : kToolkitValueOptions) {
        // Giving a value name makes each option take a value, so "-platform offscreen" consumes
        // "offscreen" instead of leaving it as a second positional argument.
        QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const char* name : kToolkitFlagOptions) {
        QCommandLineOption option(QString::fromLatin1(name));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    parser.addPositionalArgument("number", "A number, or a tel:, sip: or callto: address, to dial.",
                                 "[number]");

    CommandLine line;
    const std::string tryHelp = "Try '" + program + " --help' for the options.\n";
    if (!parser.parse(list)) {
        line.action = Action::Refuse;
        line.text = program + ": " + parser.errorText().toStdString() + "\n" + tryHelp;
        return line;
    }
    // Help is checked before version and before the number, so "--version --help 201" shows help.
    if (parser.isSet(help)) {
        line.action = Action::ShowHelp;
        // The toolkit names the program only once an application object exists; the usage line
        // is ours.
        std::string text = parser.helpText().toStdString();
        // This drops the parser's own first line, its usage line; without a newline, find gives
        // npos, npos + 1 wraps to 0, and nothing is erased.
        text.erase(0, text.find('\n') + 1);
        line.text = "Usage: " + program + " [options] [number]\n" + text + "\n" + kExitCodesHelp;
        return line;
    }
    if (parser.isSet(showVersion)) {
        line.action = Action::ShowVersion;
        line.text = "Halyx Console " + version + "\n";
        return line;
    }
    const QStringList positional = parser.positionalArguments();
    // "halyx 201 202" is refused with "give one number at most, not 2."
    if (positional.size() > 1) {
        line.action = Action::Refuse;
        line.text = program + ": give one number at most, not " +
                    std::to_string(positional.size()) + ".\n" + tryHelp;
        return line;
    }
    if (positional.size() == 1) {
        const std::string argument = positional.front().toStdString();
        // "tel:+1-555-0100" becomes "+15550100"; an argument that leaves no number refuses the
        // whole command line instead of starting without it.
        const std::optional<std::string> number = DialableNumber::Of(argument);
        if (!number) {
            line.action = Action::Refuse;
            line.text = program + ": " + Quoted(argument) +
                        " is no number to dial (digits, '*', '#' and a leading '+', or a tel:, "
                        "sip: or callto: address of one).\n" +
                        tryHelp;
            return line;
        }
        line.number = *number;
    }
    // With no positional argument the action stays Run and number stays empty.
    return line;
}
