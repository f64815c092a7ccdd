// Saved games: the engine's payload inside the host's save container, and when the game may be
// saved or loaded.

#include "common/savefile.h"
#include "common/serializer.h"
#include "common/system.h"
#include "graphics/thumbnail.h"

#include "tormvale/tormvale.h"

namespace Tormvale {

Common::Error TormvaleEngine::saveGameStream(Common::WriteStream *, bool) {
	return Common::Error(Common::kWritingFailed, "saving is not available yet");
}

Common::Error TormvaleEngine::loadGameStream(Common::SeekableReadStream *) {
	return Common::Error(Common::kReadingFailed, "loading is not available yet");
}

void TormvaleEngine::syncGameState(Common::Serializer &) {
}

bool TormvaleEngine::canSaveGameStateCurrently(Common::U32String *) {
	return _gameStarted && _sceneActive && _currModuleNum != -1 && _currSceneNum != -1 && _newModuleNum == -1 &&
	       _newSceneNum == -1 && canLoadGameStateCurrently();
}

bool TormvaleEngine::canLoadGameStateCurrently(Common::U32String *) {
	return !_muxPlaying && !_playMuxPending && !_inventoryActive && !_messageDialogActive;
}

void TormvaleEngine::getSavegameThumbnail(Graphics::Surface &thumb) {
	if (_savedScreenValid && _savedScreen.getPixels()) {
		byte palette[768];
		_system->getPaletteManager()->grabPalette(palette, 0, 256);
		Graphics::createThumbnail(&thumb, (const byte *)_savedScreen.getPixels(), _savedScreen.w, _savedScreen.h,
		                          palette);
	} else {
		Graphics::createThumbnailFromScreen(&thumb);
	}
}

bool TormvaleEngine::readSaveSlotHeader(int slot, ExtendedSavegameHeader &header, bool withThumbnail) const {
	Common::SaveFileManager *saves = _system ? _system->getSavefileManager() : nullptr;
	if (!saves)
		return false;
	Common::ScopedPtr<Common::InSaveFile> in(saves->openForLoading(getSaveStateName(slot)));
	if (!in)
		return false;
	return SaveContainer::readHeader(*in, header, !withThumbnail, "tormvale");
}

} // End of namespace Tormvale
