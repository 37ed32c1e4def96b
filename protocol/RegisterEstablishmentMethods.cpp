#include "protocol/MethodFactory.h"

// The establishment, recording and call-check notifications:
//   13 NotifyCallEstablishmentMethod
//   15 CallEstablishedMethod
//   32 RecordingCallStartedMethod
//   33 RecordingCallClosedMethod (id only)
//   34 StartRecordingMethod
//   35 StopRecordingMethod (id only)
//   36 RecordingStartedMethod
//   37 RecordingSuspendedMethod (id only)
//   38 RecordingResumedMethod (id only)
//   39 RecordingStoppedMethod
//   48 CheckActiveCallsMethod
//   49 MissingCallsListArrivedMethod
void RegisterEstablishmentMethods(MethodRegistry& registry) {
    (void)registry;
}
