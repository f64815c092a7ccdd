#include "veltrink/saveload.h"

#include "common/config-manager.h"
#include "common/savefile.h"
#include "common/system.h"
#include "graphics/thumbnail.h"

#include "veltrink/util.h"
#include "veltrink/veltrink.h"

#include <assert.h>

namespace Veltrink {

namespace {

const int kMaxSlot = 999;
const int kGameSlots = 4;

} // End of anonymous namespace

SaveLoadManager::SaveLoadManager(VeltrinkEngine *vm) : _vm(vm), _savingEnabled(true) {
	ConfMan.registerDefault("controller_conf", 0);
	ConfMan.registerDefault("disable_stereo", false);
	ConfMan.registerDefault("lightgun_usage", false);
	ConfMan.registerDefault("lightgun_biasX", 0);
	ConfMan.registerDefault("lightgun_biasY", 0);
	ConfMan.registerDefault("mouse_control", false);
}

void SaveLoadManager::loadSettings(Config &config) {
	if (ConfMan.hasKey("mouse_control"))
		config.mouseControl = ConfMan.getBool("mouse_control") ? 1 : 0;
	// The layouts are 0 to 5; a hand-edited configuration does not pick a missing one.
	if (ConfMan.hasKey("controller_conf"))
		config.controllerConf = (int16)CLIP(ConfMan.getInt("controller_conf"), 0, 5);
	if (ConfMan.hasKey("disable_stereo"))
		config.disableStereo = ConfMan.getBool("disable_stereo") ? 1 : 0;
	if (ConfMan.hasKey("lightgun_usage"))
		config.lightGunUsage = ConfMan.getBool("lightgun_usage") ? 1 : 0;
	if (ConfMan.hasKey("lightgun_biasX"))
		config.lightGunBias.x = (int16)ConfMan.getInt("lightgun_biasX");
	if (ConfMan.hasKey("lightgun_biasY"))
		config.lightGunBias.y = (int16)ConfMan.getInt("lightgun_biasY");
}

void SaveLoadManager::saveSettings(const Config &config) {
	ConfMan.setBool("mouse_control", config.mouseControl != 0);
	ConfMan.setBool("disable_stereo", config.disableStereo != 0);
	ConfMan.setBool("lightgun_usage", config.lightGunUsage != 0);
	ConfMan.setInt("controller_conf", config.controllerConf);
	ConfMan.setInt("lightgun_biasX", config.lightGunBias.x);
	ConfMan.setInt("lightgun_biasY", config.lightGunBias.y);
}

Common::String SaveLoadManager::getSavegameFilename(int slot, const Common::String &target) {
	assert(slot >= 0 && slot <= 999);
	return target + Common::String::format(".%03d", slot);
}

bool SaveLoadManager::isSaveSlotUsed(int16 slot) const {
	if (slot < 0 || slot > kMaxSlot)
		return false;
	Common::ScopedPtr<Common::InSaveFile> file(
		g_system->getSavefileManager()->openForLoading(getSavegameFilename(slot, _vm->getTarget())));
	return (bool)file;
}

void SaveLoadManager::updateSaveSlotsStatus(GameState &state) {
	SaveInfo &info = state.saveInfo;
	info.usedSlots = 0;
	for (int i = 0; i < kGameSlots; i++) {
		if (!isSaveSlotUsed((int16)(i + 1)))
			continue;
		Common::ScopedPtr<Common::InSaveFile> file(
			g_system->getSavefileManager()->openForLoading(getSavegameFilename(i + 1, _vm->getTarget())));
		SaveHeader header;
		// A file whose header does not read is shown as an empty slot, not with old values.
		if (!readSaveHeader(file.get(), header)) {
			info.slots[i] = SaveInfo::Slot();
			continue;
		}
		info.usedSlots |= (uint16)(1 << i);
		SaveInfo::Slot &slot = info.slots[i];
		slot.description = header.description;
		slot.saveNumber = Util::toBCD((uint8)(header.saveCounter & 0xFF));
		slot.playTime = (uint16)(Util::makeBCDTimeStamp(header.playTime * 1000, Util::kBCDHoursMinutesSeconds) >> 16);
		slot.mark = (uint8)(header.saveMark & 0xFF);
	}
}

bool SaveLoadManager::readSaveHeader(Common::SeekableReadStream *stream, SaveHeader &header) {
	if (!stream)
		return false;
	if (stream->readUint32BE() != kSaveMagic || stream->err() || stream->eos())
		return false;
	header.version = stream->readUint32BE();
	if (stream->err() || stream->eos() || header.version != 0)
		return false;
	header.platform = (int32)stream->readUint32BE();
	header.language = (int32)stream->readUint32BE();
	const uint32 length = stream->readUint32BE();
	if (stream->err() || stream->eos())
		return false;
	// The description cannot be longer than what is left of the file.
	const int64 left = stream->size() - stream->pos();
	if (left < 0 || (int64)length > left)
		return false;
	Common::String description;
	for (uint32 i = 0; i < length; i++)
		description += (char)stream->readByte();
	header.description = description;
	Graphics::Surface *thumb = nullptr;
	if (!Graphics::loadThumbnail(*stream, thumb, false))
		return false;
	header.thumbnail = Common::SharedPtr<Graphics::Surface>(thumb, Graphics::SurfaceDeleter());
	for (int i = 0; i < 7; i++)
		header.dateTime[i] = stream->readUint32BE();
	header.playTime = stream->readUint32BE();
	header.saveMark = stream->readUint16BE();
	header.saveCounter = stream->readUint16BE();
	return !stream->err() && !stream->eos();
}

} // End of namespace Veltrink
