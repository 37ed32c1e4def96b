/*
 * Registers the twelve establishment, recording and call-check classes with the method registry,
 * each under the row that its class's kIndex names.
 */
#include "messages/MethodFactory.h"
#include "messages/establishment/CallEstablishedMethod.h"
#include "messages/establishment/CheckActiveCallsMethod.h"
#include "messages/establishment/MissingCallsListArrivedMethod.h"
#include "messages/establishment/NotifyCallEstablishmentMethod.h"
#include "messages/establishment/RecordingCallClosedMethod.h"
#include "messages/establishment/RecordingCallStartedMethod.h"
#include "messages/establishment/RecordingResumedMethod.h"
#include "messages/establishment/RecordingStartedMethod.h"
#include "messages/establishment/RecordingStoppedMethod.h"
#include "messages/establishment/RecordingSuspendedMethod.h"
#include "messages/establishment/StartRecordingMethod.h"
#include "messages/establishment/StopRecordingMethod.h"

// The establishment, recording and call-check notifications.
void RegisterEstablishmentMethods(MethodRegistry& registry) {
    // This runs once, when the registry is first used. A class whose row lies outside the table,
    // or has an empty name, stops the program here.
    registry.Add<NotifyCallEstablishmentMethod>();
    registry.Add<CallEstablishedMethod>();
    registry.Add<RecordingCallStartedMethod>();
    registry.Add<RecordingCallClosedMethod>();
    // When two classes share a row, whichever is added later replaces the earlier one. A received
    // call whose name matches no added class is reported as unsupported.
    registry.Add<StartRecordingMethod>();
    registry.Add<StopRecordingMethod>();
    registry.Add<RecordingStartedMethod>();
    registry.Add<RecordingSuspendedMethod>();
    registry.Add<RecordingResumedMethod>();
    registry.Add<RecordingStoppedMethod>();
    registry.Add<CheckActiveCallsMethod>();
    registry.Add<MissingCallsListArrivedMethod>();
}
