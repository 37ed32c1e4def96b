/*
 * Registers twelve message classes with the registry: the call-establishment notices, the
 * recording messages and the active-call check with its missing-calls list. Each Add call takes
 * one class, and the lines are grouped by topic rather than by id.
 */
#include "protocol/CallEstablishedMethod.h"
#include "protocol/CheckActiveCallsMethod.h"
#include "protocol/MethodFactory.h"
#include "protocol/MissingCallsListArrivedMethod.h"
#include "protocol/NotifyCallEstablishmentMethod.h"
#include "protocol/RecordingCallClosedMethod.h"
#include "protocol/RecordingCallStartedMethod.h"
#include "protocol/RecordingResumedMethod.h"
#include "protocol/RecordingStartedMethod.h"
#include "protocol/RecordingStoppedMethod.h"
#include "protocol/RecordingSuspendedMethod.h"
#include "protocol/StartRecordingMethod.h"
#include "protocol/StopRecordingMethod.h"

// The establishment, recording and call-check notifications.
void RegisterEstablishmentMethods(MethodRegistry& registry) {
    registry.Add<NotifyCallEstablishmentMethod>();
    registry.Add<CallEstablishedMethod>();
    registry.Add<RecordingCallStartedMethod>();
    registry.Add<RecordingCallClosedMethod>();
    // Two recording requests come first, then the four recording-state notices: started,
    // suspended, resumed and stopped.
    registry.Add<StartRecordingMethod>();
    registry.Add<StopRecordingMethod>();
    registry.Add<RecordingStartedMethod>();
    registry.Add<RecordingSuspendedMethod>();
    registry.Add<RecordingResumedMethod>();
    registry.Add<RecordingStoppedMethod>();
    registry.Add<CheckActiveCallsMethod>();
    registry.Add<MissingCallsListArrivedMethod>();
}
