/*
 * Registers nine media message classes with the registry, in the order of their listed ids:
 * message playback, DTMF injection, DTMF detection, and stream play and stop, each followed by the
 * notice that pairs with it.
 */
#include "protocol/DTMFInjectedMethod.h"
#include "protocol/DtmfDigitReceivedMethod.h"
#include "protocol/EnableDtmfDetectionMethod.h"
#include "protocol/InjectDTMFMethod.h"
#include "protocol/MessagePlayedMethod.h"
#include "protocol/MethodFactory.h"
#include "protocol/PlayMessageMethod.h"
#include "protocol/PlayStreamMethod.h"
#include "protocol/StopStreamMethod.h"
#include "protocol/StreamPlayedMethod.h"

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
    registry.Add<PlayMessageMethod>();
    registry.Add<MessagePlayedMethod>();
    registry.Add<InjectDTMFMethod>();
    registry.Add<DTMFInjectedMethod>();
    registry.Add<EnableDtmfDetectionMethod>();
    registry.Add<DtmfDigitReceivedMethod>();
    // The stream messages sit in a separate id block, 40 to 42, after the digit messages' block of
    // 6 to 11.
    registry.Add<PlayStreamMethod>();
    registry.Add<StopStreamMethod>();
    registry.Add<StreamPlayedMethod>();
}
