/*
 * Writes and checks the header of engine data files and opens the ZIP archive behind it.
 * load_engine_data finds the file, passes its stream to openEngineData and registers the resulting
 * archive. Ownership moves along the same path: the stream goes into a sub-stream, that into the
 * archive, and the archive to the search manager.
 */
#include "common/engine-data.h"
#include "common/archive.h"
#include "common/config-manager.h"
#include "common/file.h"
#include "common/fs.h"
#include "common/substream.h"
#include "common/zip-archive.h"

namespace Common {

static const uint32 kEngineDataMagic = MKTAG('T', 'A', 'V', 'D');

void writeEngineDataHeader(WriteStream &out, const String &engineId, uint16 major, uint16 minor) {
	out.writeUint32BE(kEngineDataMagic);
	// The length is stored in one byte, so a longer id is cut to 255 bytes to match its count.
	uint32 n = MIN<uint32>(engineId.size(), 255);
	out.writeByte((byte)n);
	out.write(engineId.c_str(), n);
	out.writeUint16BE(major);
	out.writeUint16BE(minor);
}

Archive *openEngineData(SeekableReadStream *stream, const String &engineId, int major, int minor, String &errorMessage) {
	if (!stream) {
		errorMessage = "no engine data stream";
		return nullptr;
	}
	// From here on each early return also deletes the stream.
	ScopedPtr<SeekableReadStream> owned(stream);
	stream->seek(0);
	uint32 magic = stream->readUint32BE();
	uint32 idLen = stream->readByte();
	String id = stream->readFixedString(idLen);
	uint32 fileMajor = stream->readUint16BE();
	uint32 fileMinor = stream->readUint16BE();
	// One test after all the reads also catches a file that ends inside the header.
	if (stream->err() || stream->eos() || magic != kEngineDataMagic || id.size() != idLen) {
		errorMessage = "the engine data file is damaged or not an engine data file";
		return nullptr;
	}
	if (!id.equalsIgnoreCase(engineId)) {
		errorMessage = String::format("the engine data file belongs to '%s', not to '%s'", id.c_str(), engineId.c_str());
		return nullptr;
	}
	// Asked for 2.3, a file of version 2.3 or 2.5 passes, while 2.2 and 3.0 are refused.
	if ((int)fileMajor != major || (int)fileMinor < minor) {
		errorMessage = String::format("the engine data file has version %u.%u, but version %d.%d is required",
		                              fileMajor, fileMinor, major, minor);
		return nullptr;
	}
	// The archive starts right after the header, at offset 9 plus the id length; the sub-stream
	// makes that its position 0.
	uint32 start = (uint32)stream->pos();
	uint32 end = (uint32)stream->size();
	SeekableReadStream *rest = new SeekableSubReadStream(owned.release(), start, end, DisposeAfterUse::YES);
	Archive *arc = makeZipArchive(rest);
	if (!arc)
		errorMessage = "the engine data file's archive is damaged";
	return arc;
}

bool load_engine_data(const String &filename, const String &engineId, int major, int minor, U32String &errorMessage) {
	ScopedPtr<SeekableReadStream> stream;
	ScopedPtr<File> f(new File());
	if (f->open(Path(filename)))
		stream = std::move(f);
	if (!stream && ConfMan.hasKey("extrapath")) {
		FSNode dir(Path(ConfMan.get("extrapath")));
		FSNode node = dir.findChildIgnoringCase(filename);
		if (node.exists())
			stream.reset(node.createReadStream());
	}
	if (!stream) {
		errorMessage = U32String(String::format("Unable to locate the '%s' engine data file.", filename.c_str()));
		return false;
	}
	String msg;
	Archive *arc = openEngineData(stream.release(), engineId, major, minor, msg);
	if (!arc) {
		errorMessage = U32String(String::format("%s: %s", filename.c_str(), msg.c_str()));
		return false;
	}
	// Done only once the new archive is open, so a failed load leaves the earlier one in place.
	if (SearchMan.hasArchive("data"))
		SearchMan.remove("data");
	SearchMan.add("data", arc, 0, true);
	errorMessage = U32String();
	return true;
}

} // End of namespace Common
