/*
 * Registers seven file and voice-mail message classes with the registry: file listing, transfer
 * and deletion, the voice-mail list notice, and voice-mail deletion, transfer and size lookup.
 */
#include "protocol/DeleteVoiceMailMethod.h"
#include "protocol/FileDeleteMethod.h"
#include "protocol/FileTransferMethod.h"
#include "protocol/GetFilesMethod.h"
#include "protocol/GetVoiceMailSizeMethod.h"
#include "protocol/MethodFactory.h"
#include "protocol/TransferVoiceMailMethod.h"
#include "protocol/VMListArrivedMethod.h"

// The file and voice-mail messages.
void RegisterFileMethods(MethodRegistry& registry) {
    registry.Add<GetFilesMethod>();
    registry.Add<FileTransferMethod>();
    registry.Add<FileDeleteMethod>();
    registry.Add<VMListArrivedMethod>();
    registry.Add<DeleteVoiceMailMethod>();
    registry.Add<TransferVoiceMailMethod>();
    registry.Add<GetVoiceMailSizeMethod>();
}
