// The Toolbox's files: Finder information, the standard file dialogs and the one volume.

#include "graphics/mactoolbox/toolbox.h"

#include "common/file.h"
#include "common/macresman.h"
#include "common/punycode.h"

namespace Graphics {
namespace MacToolbox {

namespace {

// Answers file lookups and dialog requests by name alone: a name counts as present when the
// resource manager or the plain file layer finds it, and an empty name never does. The dialogs
// hand their prompt to the name callback and turn the name it returns into a reply, so a missing
// callback or an empty name reads as a cancel. Volume 0 is the one number accepted.
bool inGameFolder(const Common::String &name) {
	if (name.empty())
		return false;
	Common::Path path(name, ':');
	return Common::MacResManager::exists(path) || Common::File::exists(path);
}

} // End of anonymous namespace

int16 Toolbox::GetFInfo(const Common::String &name, int16 vRefNum, FInfo &info) {
	info = FInfo();
	if (vRefNum != 0)
		return nsvErr;
	if (inGameFolder(name))
		return noErr;
	// The host keeps names it cannot store as they stand in their punycode form.
	Common::String puny = Common::punycode_encodefilename(Common::U32String(name, Common::kMacRoman));
	// A second lookup is made only when the encoding changed the name, since an unchanged one has
	// just failed.
	if (puny != name && inGameFolder(puny))
		return noErr;
	return fnfErr;
}

void Toolbox::SFGetFile(const Common::Point &where, const Common::String &prompt, const void *fileFilter,
                        int16 numTypes, const uint32 *typeList, const void *dlgHook, SFReply &reply) {
	(void)where;
	(void)fileFilter;
	(void)dlgHook;
	reply = SFReply();
	Common::String name = _fileNameProc ? _fileNameProc(false, Common::String(), prompt) : Common::String();
	if (name.empty())
		return;
	reply.good = true;
	// The type reported is the first one asked for, or 0 without a list; the chosen file's own
	// type is not read.
	reply.fType = numTypes > 0 && typeList ? typeList[0] : 0;
	reply.vRefNum = _defaultVolume;
	reply.fName = name;
}

void Toolbox::SFPutFile(const Common::Point &where, const Common::String &prompt, const Common::String &origName,
                        const void *dlgHook, SFReply &reply) {
	(void)where;
	(void)dlgHook;
	reply = SFReply();
	Common::String name = _fileNameProc ? _fileNameProc(true, origName, prompt) : Common::String();
	if (name.empty())
		return;
	reply.good = true;
	reply.vRefNum = _defaultVolume;
	reply.fName = name;
}

int16 Toolbox::PBGetVol(VolumeParam &pb) {
	pb.ioVRefNum = _defaultVolume;
	pb.ioResult = noErr;
	return pb.ioResult;
}

int16 Toolbox::PBSetVol(VolumeParam &pb) {
	pb.ioResult = pb.ioVRefNum == 0 ? noErr : nsvErr;
	// A refused number leaves the default volume as it was.
	if (pb.ioResult == noErr)
		_defaultVolume = pb.ioVRefNum;
	return pb.ioResult;
}

} // End of namespace MacToolbox
} // End of namespace Graphics
