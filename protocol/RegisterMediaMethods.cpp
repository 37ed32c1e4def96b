#include "protocol/MethodFactory.h"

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
    (void)registry;
}
