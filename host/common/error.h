#ifndef COMMON_ERROR_H
#define COMMON_ERROR_H

#include "common/str.h"

namespace Common {

// Error codes. The numbers are fixed: engines return and compare them as plain numbers.
enum ErrorCode {
	kNoError = 0,                // also the result of a run that ended on a quit request
	kNoGameDataFoundError = 1,
	kUnsupportedGameidError = 2,
	kUnsupportedColorMode = 3,
	kAudioDeviceInitFailed = 4,
	kReadPermissionDenied = 5,
	kWritePermissionDenied = 6,
	kPathDoesNotExist = 7,
	kPathNotDirectory = 8,
	kPathNotFile = 9,
	kCreatingFileFailed = 10,
	kReadingFailed = 11,         // failed start-up, load, missing data, version mismatch
	kWritingFailed = 12,         // a save that cannot be written
	kMetaEnginePluginNotFound = 13,
	kEnginePluginNotFound = 14,
	kEnginePluginNotSupportSaves = 15,
	kUserCanceled = 16,
	kUnknownError = 17           // generic failure; callers attach their own message
};

class Error {
public:
	Error() : _code(kNoError) {}
	Error(ErrorCode code) : _code(code) {}
	Error(ErrorCode code, const String &extra) : _code(code), _extra(extra) {}
	Error(int code) : _code((ErrorCode)code) {}
	Error(int code, const String &extra) : _code((ErrorCode)code), _extra(extra) {}

	ErrorCode getCode() const { return _code; }
	const String &getExtra() const { return _extra; }
	// The code's description, followed by the message when one was given.
	String getDesc() const;
	U32String getTranslatedDesc() const { return U32String(getDesc()); }

	bool operator==(ErrorCode c) const { return _code == c; }
	bool operator!=(ErrorCode c) const { return _code != c; }
	bool operator==(const Error &o) const { return _code == o._code; }
	bool operator!=(const Error &o) const { return _code != o._code; }

private:
	ErrorCode _code;
	String _extra;
};

String errorToString(ErrorCode code);

} // End of namespace Common

#endif
