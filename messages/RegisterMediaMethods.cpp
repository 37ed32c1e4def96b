/*
 * Registers the nine media and digit classes with the method registry, each under the row that its
 * class's kIndex names. The rows in the list above come from the classes, not from the order of
 * the Add calls.
 */
#include "messages/MethodFactory.h"
#include "messages/media/DTMFInjectedMethod.h"
#include "messages/media/DtmfDigitReceivedMethod.h"
#include "messages/media/EnableDtmfDetectionMethod.h"
#include "messages/media/InjectDTMFMethod.h"
#include "messages/media/MessagePlayedMethod.h"
#include "messages/media/PlayMessageMethod.h"
#include "messages/media/PlayStreamMethod.h"
#include "messages/media/StopStreamMethod.h"
#include "messages/media/StreamPlayedMethod.h"

// The media and digit messages:
//    6 PlayMessageMethod
//    7 MessagePlayedMethod (id only)
//    8 InjectDTMFMethod
//    9 DTMFInjectedMethod (id only)
//   10 EnableDtmfDetectionMethod
//   11 DtmfDigitReceivedMethod
//   40 PlayStreamMethod
//   41 StopStreamMethod (id only)
//   42 StreamPlayedMethod
void RegisterMediaMethods(MethodRegistry& registry) {
    // This runs once, when the registry is first used. A class whose row lies outside the table,
    // or has an empty name, stops the program. A class left out here makes its received calls
    // unsupported.
    registry.Add<PlayMessageMethod>();
    registry.Add<MessagePlayedMethod>();
    registry.Add<InjectDTMFMethod>();
    registry.Add<DTMFInjectedMethod>();
    registry.Add<EnableDtmfDetectionMethod>();
    registry.Add<DtmfDigitReceivedMethod>();
    registry.Add<PlayStreamMethod>();
    registry.Add<StopStreamMethod>();
    registry.Add<StreamPlayedMethod>();
}
