#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "messages/subscription/DialogInfo.h"
#include "protocol/IRpcCallback.h"
#include "protocol/MethodTable.h"
#include "protocol/XmlRpcRequestMethod.h"
#include "xmlrpc/XmlRpcValueArray.h"

// "dlgarrived": the dialogs of a watched extension. Parameters: 1 string id = subscription id;
// 2 array, one struct per dialog (members in DialogInfo; "CallType", an int, is required in each).
class DialogArrivedMethod : public XmlRpcRequestMethod {
public:
    static constexpr int kIndex = MethodIndex::DialogArrived;

    DialogArrivedMethod() : XmlRpcRequestMethod(kIndex) {}

    // Appends one dialog, so repeated calls build a list. A member is left out where its value is
    // the reader's default ("CallID" and "Replaces" "0", Dir 2, DlgState 5, Event 7, CallState 0,
    // empty texts) and Dur when -1; "CallType" is always written.
    bool setParams(uint64_t id, const std::string& callId, int dir, int dlgState, int event,
                   int dur, const std::string& replaces, int callState,
                   const std::string& referredBy, const std::string& local,
                   const std::string& remote, int callType, const std::string& callGuid);

    bool toXml(std::string& out) const override;
    bool parseParams(XMLNavigator& nav) override;
    // OnDialogArrived(id, dialogs) when id and array are present. Elements that are not structs
    // are no dialogs and are skipped; one dialog without an int "CallType" drops the whole
    // notification.
    void execute(IRpcCallback& callback) override;

    // The dialogs of the array; false when a dialog lacks its call type.
    static bool ReadDialogs(const XmlRpcValueArray& array, DialogInfoList& dialogs);

private:
    // Reads the list in one go when every dialog is a struct of string and int members written
    // the usual way (nearly every notification): false, with the reader where it was, for
    // anything else, which the general reading then takes.
    bool ReadListAsWritten(XMLNavigator& nav);
    // The array a list read in one go was read from, read again as values.
    std::unique_ptr<XmlRpcValueArray> ArrayFromReadText() const;

    std::unique_ptr<XmlRpcValueArray> dialogs_;
    // A list read in one go: its dialogs, whether each had its call type, and the array's text
    // as received, from which the list is written again.
    DialogInfoList read_;
    bool readComplete_ = false;
    std::string readText_;
};
