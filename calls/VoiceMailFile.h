#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <memory>

#include "callcontrol/VoiceMailRow.h"

// The local files the call manager keeps for the exchange: voice-mail messages in the profile's
// voice-mail folder and the sounds of the media folder beside the program.

// The voice-mail message flags.
inline constexpr uint32_t kVoiceMailVoice = 1;
inline constexpr uint32_t kVoiceMailFax = 2;

// The only sound the console keeps on the exchange.
inline constexpr const char* kRingBackFileName = "Halyx_us_ring_back.wav";

// True for a name that stays in the folder it is joined to: not empty, no path separator, no
// NUL, not "." or "..". Names that come from the exchange are used only when this holds.
bool IsPlainFileName(const std::string& name);

// The message's file in folder: "<time>_mail<id>.<ext>", the time as local time
// "%d-%b-%Y_%H-%M-%S" (English month names whatever the locale), ext "tif" for a fax, else
// "wav" for a voice message, else empty (the name then ends with the dot). False when the
// time cannot be converted or the folder is empty.
bool BuildVoiceMailFilePath(const std::string& folder, int32_t messageId, int64_t time,
                            uint32_t flags, std::string& path);

// The files in folder that hold the messages of any of the rows, as BuildVoiceMailFilePath names
// them, found by reading the folder once: the cost grows with the folder's entries and the rows,
// with no look-up on the disk for each message (a mailbox of 100,000 that goes costs one listing).
std::vector<std::string> VoiceMailFilesIn(const std::string& folder,
                                          const std::vector<std::unique_ptr<VoiceMailRow>>& rows);

// The program's "Media/" folder, with its closing slash: beside the running program (a build tree),
// else in the data folder of an installed tree ("<prefix>/share/halyx/Media/" for
// "<prefix>/bin/halyx"); the folder beside the program when neither exists.
std::string GetMediaFolder();
// The same for a program at that path.
std::string MediaFolderOf(const std::string& programPath);

bool FileExists(const std::string& path);
