/*
 * Starts a program detached through QProcess, with its arguments and working folder and all three
 * standard streams tied to the null device, and reports Qt's error text when it cannot start.
 */
#include "platform/qt/QtProcessLauncher.h"

#include <QProcess>
#include <QStringList>

bool QtProcessLauncher::Start(const std::string& program, const std::vector<std::string>& arguments,
                              const std::string& workingFolder, std::string& error) {
    QProcess process;
    process.setProgram(QString::fromStdString(program));
    QStringList list;
    for (const std::string& argument : arguments) {
        list << QString::fromStdString(argument);
    }
    process.setArguments(list);
    process.setWorkingDirectory(QString::fromStdString(workingFolder));
    // Nothing of the console's own output reaches the started program's console.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    // startDetached does not wait for the program; on success the error string is cleared, so a
    // caller never sees a message left from an earlier call.
    if (!process.startDetached()) {
        error = process.errorString().toStdString();
        return false;
    }
    error.clear();
    return true;
}
