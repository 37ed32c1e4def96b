#pragma once

#include <string>

enum class FileFate;
class SQLiteDatabase;

// What the history store asks of the profile that owns it: history.db's handle and its place,
// why it is not open, a new file when it went while the console ran, the operator's ear, and
// whose phone the history is of. The profile is the one home; the store never outlives it.
class HistoryHome {
public:
    // history.db's handle; none while it is not open.
    virtual SQLiteDatabase* GetHistoryDb() const = 0;
    // The folder history.db belongs in.
    virtual const std::string& GetProfileFolder() const = 0;
    // Why the store at path could not be opened; empty when nothing failed.
    virtual std::string OpenFailure(const std::string& path) const = 0;
    // Why history.db waits for another process's lock; empty otherwise.
    virtual const std::string& HistoryBusy() const = 0;
    // Opens history.db (with its tables) when it is not open.
    virtual void CreateHistoryTables(bool reset) = 0;
    // A new history.db in place of one deleted or replaced; notice: what the operator is to be
    // told once the history is written into it. True when a new file is open.
    virtual bool RenewHistoryFile(FileFate fate, std::string& notice) = 0;
    // Logs the text and shows it to the operator.
    virtual void TellOperator(const std::string& text) = 0;
    // Tells the operator of what SQLite found beside the profile's stores and was set aside.
    virtual void TellCompanionsSetAside() = 0;
    // The operator's own phone and SIP user, from the live connection settings (empty without).
    virtual void OwnAddresses(std::string& phone, std::string& user) const = 0;

protected:
    ~HistoryHome() = default;
};
