/*
 * Turns error codes into English text, with an error's own detail added in parentheses when it has
 * one.
 */
#include "common/error.h"

namespace Common {

String errorToString(ErrorCode code) {
	// Without a default case, compilers can warn when an enumerator is missing here; a value that
	// matches no case falls through to the numbered text below.
	switch (code) {
	case kNoError: return "No error";
	case kNoGameDataFoundError: return "Game data not found";
	case kUnsupportedGameidError: return "Game id not supported";
	case kUnsupportedColorMode: return "Unsupported color mode";
	case kAudioDeviceInitFailed: return "Audio device initialization failed";
	case kReadPermissionDenied: return "Permission denied";
	case kWritePermissionDenied: return "Write permission denied";
	case kPathDoesNotExist: return "Path does not exist";
	case kPathNotDirectory: return "Path not a directory";
	case kPathNotFile: return "Path not a file";
	case kCreatingFileFailed: return "Cannot create file";
	case kReadingFailed: return "Reading data failed";
	case kWritingFailed: return "Writing data failed";
	case kMetaEnginePluginNotFound: return "Could not find suitable engine plugin";
	case kEnginePluginNotFound: return "Could not find suitable engine plugin";
	case kEnginePluginNotSupportSaves: return "Engine plugin does not support saved games";
	case kUserCanceled: return "User canceled";
	case kUnknownError: return "Unknown error";
	}
	return String::format("Error %d", (int)code);
}

String Error::getDesc() const {
	String d = errorToString(_code);
	// kReadingFailed with the detail "intro.dat" gives "Reading data failed (intro.dat)"; an empty
	// detail adds no parentheses.
	if (!_extra.empty())
		d += " (" + _extra + ")";
	return d;
}

} // End of namespace Common
