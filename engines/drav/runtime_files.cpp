#include "drav/basic.h"

#include "common/debug.h"
#include "common/endian.h"
#include "common/macresman.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "common/util.h"

#include "drav/detection.h"

namespace Drav {

namespace {

// A four-character code from up to four bytes of s starting at from, filled up with zero bytes.
uint32 fourCC(const Common::String &s, uint32 from) {
	uint32 code = 0;
	for (uint32 i = 0; i < 4; i++)
		code = (code << 8) | (from + i < s.size() ? (byte)s[from + i] : 0);
	return code;
}

} // End of anonymous namespace

void DravBasic::defOpen(const Common::String &typeCreator) {
	fileType = fourCC(typeCreator, 0);
	fileCreator = fourCC(typeCreator, 4);
}

namespace {

// The data of a file for input: a save file of the player's (MacBinary or plain), else a file of
// the game's folder; null when there is none. A file of the player's that is there but cannot be
// read is warned of when the game's own file of that name is read in its place.
Common::SeekableReadStream *openInput(const Common::String &hostName) {
	Common::SaveFileManager *saves = g_system->getSavefileManager();
	saves->clearError();
	Common::ScopedPtr<Common::SeekableReadStream> stream(saves->openForLoading(hostName));
	if (!stream) {
		Common::SeekableReadStream *game = Common::MacResManager::openFileOrDataFork(Common::Path(hostName, ':'));
		if (game && saves->getError().getCode() != Common::kNoError)
			warning("DravBasic: the player's %s cannot be read (%s); the game's own is read", hostName.c_str(),
			        saves->whyNotLoaded(hostName).c_str());
		return game;
	}
	const bool macBinary = Common::MacResManager::isMacBinary(*stream);
	stream->seek(0);
	if (macBinary)
		stream.reset(Common::MacResManager::openDataForkFromMacBinary(stream.release()));
	return stream.release();
}

} // End of anonymous namespace

bool DravBasic::canOpenR(const Common::U32String &name) const {
	return Common::ScopedPtr<Common::SeekableReadStream>(openInput(name.encode())) != nullptr;
}

void DravBasic::openR(int16 fileNo, const Common::U32String &name, unsigned long recordLength, int16 volume) {
	(void)volume;
	close(fileNo);
	const Common::String hostName = name.encode();
	Common::ScopedPtr<Common::SeekableReadStream> stream(openInput(hostName));
	const Common::Path path(hostName, ':');
	if (!stream) {
		// A save that is there but cannot be read says what failed, not only that it is not there.
		Common::SaveFileManager *saves = g_system->getSavefileManager();
		const Common::String why = saves->getError().getCode() != Common::kNoError ? ": " + saves->whyNotLoaded(hostName) : "";
		error("DravBasic::openR: couldn't open %s%s", hostName.c_str(), why.c_str());
	}
	stream->seek(0);
	RuntimeFile &file = runtimeFiles[fileNo];
	file.path = path;
	file.input.reset(stream.release());
	file.recordLength = (uint32)recordLength;
	debugC(5, kDebugTables, "DravBasic::openR: %d: %s", fileNo, hostName.c_str());
}

void DravBasic::openW(int16 fileNo, const Common::U32String &name, unsigned long recordLength, int16 volume) {
	(void)volume;
	close(fileNo);
	const Common::String hostName = name.encode();
	// A save file that cannot be made fails the close, so that the game can say so and go on.
	Common::ScopedPtr<Common::OutSaveFile> out(g_system->getSavefileManager()->openForSaving(hostName, false));
	if (!out)
		warning("DravBasic::openW: couldn't open %s", hostName.c_str());
	RuntimeFile &file = runtimeFiles[fileNo];
	file.path = Common::Path(hostName, ':');
	file.buffer.reset(new Common::MemoryWriteStreamDynamic(DisposeAfterUse::YES));
	file.output.reset(out.release());
	file.recordLength = (uint32)recordLength;
	debugC(5, kDebugTables, "DravBasic::openW: %d: %s", fileNo, hostName.c_str());
}

bool DravBasic::close(int16 fileNo) {
	Common::HashMap<int, RuntimeFile>::iterator it = runtimeFiles.find(fileNo);
	if (it == runtimeFiles.end())
		return true;
	RuntimeFile &file = it->second;
	bool written = true;
	file.input.reset();
	if (file.buffer) {
		const Common::String fileName = file.path.toString(':');
		if (file.output) {
			written = Common::MacResManager::writeMacBinary(*file.output, file.buffer->getData(),
			                                                (uint32)file.buffer->size(), nullptr, 0, fileName,
			                                                fileType, fileCreator);
			// The save files write to a new file and put it in place only once it is whole.
			file.output->finalize();
			written = written && !file.output->err();
		} else {
			written = false;
		}
		if (!written)
			warning("DravBasic::close: couldn't write %s", fileName.c_str());
		file.buffer->finalize();
		file.buffer.reset();
	}
	if (file.output) {
		file.output->finalize();
		file.output.reset();
	}
	runtimeFiles.erase(it);
	return written;
}

Common::SeekableReadStream &DravBasic::inputFile(const char *routine, int16 fileNo) {
	Common::HashMap<int, RuntimeFile>::iterator it = runtimeFiles.find(fileNo);
	if (it == runtimeFiles.end() || !it->second.input)
		error("DravBasic::%s: unknown fileNo %d", routine, fileNo);
	return *it->second.input;
}

Common::MemoryWriteStreamDynamic &DravBasic::outputFile(const char *routine, int16 fileNo) {
	Common::HashMap<int, RuntimeFile>::iterator it = runtimeFiles.find(fileNo);
	if (it == runtimeFiles.end() || !it->second.buffer)
		error("DravBasic::%s: unknown fileNo %d", routine, fileNo);
	return *it->second.buffer;
}

void DravBasic::record(int16 fileNo, int16 recordNo, int16 offset) {
	Common::SeekableReadStream &in = inputFile("record", fileNo);
	const uint32 position = runtimeFiles[fileNo].recordLength * (uint32)(int32)recordNo + (uint32)(int32)offset;
	in.seek((int64)position);
}

Common::Array<byte> DravBasic::readFile(int16 fileNo, unsigned long n) {
	Common::SeekableReadStream &in = inputFile("readFile", fileNo);
	Common::Array<byte> bytes;
	// Never more than the file still holds, whatever the count asks for.
	const int64 left = in.size() - in.pos();
	const uint32 want = (uint32)MIN<int64>((int64)n, MAX<int64>(left, 0));
	bytes.resize(want);
	const uint32 got = want ? in.read(bytes.data(), want) : 0;
	bytes.resize(got);
	return bytes;
}

uint32 DravBasic::readFile(int16 fileNo, uint8 *buffer, unsigned long n) {
	return inputFile("readFile", fileNo).read(buffer, (uint32)n);
}

int16 DravBasic::readFileInt(int16 fileNo) {
	return inputFile("readFileInt", fileNo).readSint16BE();
}

int32 DravBasic::readFileDblInt(int16 fileNo) {
	return inputFile("readFileDblInt", fileNo).readSint32BE();
}

Common::String DravBasic::readFileStr(int16 fileNo, int16 n) {
	Common::SeekableReadStream &in = inputFile("readFileStr", fileNo);
	Common::String s;
	for (int i = 0; i < n; i++) {
		byte b;
		if (in.read(&b, 1) != 1)
			break;
		s += (char)b;
	}
	return s;
}

void DravBasic::writeFileStr(int16 fileNo, const Common::String &bytes) {
	Common::MemoryWriteStreamDynamic &out = outputFile("writeFileStr", fileNo);
	if (bytes.empty())
		return;
	if (debugChannelSet(5, kDebugTables))
		debugC(5, kDebugTables, "DravBasic::writeFileStr:\n%s",
		       Common::hexdump((const byte *)bytes.c_str(), bytes.size()).c_str());
	out.write(bytes.c_str(), bytes.size());
}

void DravBasic::writeFileInt(int16 fileNo, int16 v) {
	outputFile("writeFileInt", fileNo).writeUint16BE((uint16)v);
}

void DravBasic::writeFileDblInt(int16 fileNo, int32 v) {
	outputFile("writeFileDblInt", fileNo).writeUint32BE((uint32)v);
}

Common::U32String DravBasic::files(int16, const Common::U32String &, const Common::U32String &, int16 &) {
	debugC(0, kDebugTables, "STUB: DravBasic::files");
	return Common::U32String();
}

void DravBasic::finderInfo(int16 &, Common::U32String &, unsigned long &, uint16) {
	debugC(0, kDebugTables, "STUB: DravBasic::finderInfo");
}

void DravBasic::bufferFlush(const Common::U32String &) {
	debugC(0, kDebugTables, "STUB: DravBasic::bufferFlush");
}

} // End of namespace Drav
