// Talkie speech, one recorded line per page of a screen text, and the lip-sync face drawn while a
// line is spoken. Speech and face keep in step by the engine clock alone.

#include "audio/audiostream.h"
#include "audio/mixer.h"
#include "common/textconsole.h"

#include "tormvale/animation.h"
#include "tormvale/resources.h"
#include "tormvale/screen.h"
#include "tormvale/sound_resources.h"
#include "tormvale/tormvale.h"

namespace Tormvale {

namespace {

enum { kSpeechResourceType = 16, kLipSyncAnimationType = 14 };

} // End of anonymous namespace

void TormvaleEngine::startTalkieSpeech(int16 talkieIndex, uint32 &talkieEndTicks, int16 textSlot) {
	Common::String pakName = _res->get<TextResource>(textSlot)->getSoundPakName();
	makeLanguageString(pakName);
	// The previous line's slot has to be given up before the load below overwrites its number.
	releaseTalkieSound();
	if (_lipSyncScriptIndex == -1) {
		_talkieSoundSlot = _res->load<SoundResource>(pakName, talkieIndex, kSpeechResourceType);
		const SoundResource *sound = _res->get<SoundResource>(_talkieSoundSlot);
		_talkieAudioStream.reset(sound->createAudioStream());
		// The end is a point on the engine clock: a line of 150 ticks started at tick 1000 ends at
		// 1150, whether or not it can be heard.
		talkieEndTicks = getTicks() + sound->getDuration();
	} else {
		_talkieSoundSlot = _res->load<LipSyncSoundResource>(pakName, talkieIndex, kSpeechResourceType);
		const LipSyncSoundResource *sound = _res->get<LipSyncSoundResource>(_talkieSoundSlot);
		_talkieAudioStream.reset(sound->createAudioStream());
		talkieEndTicks = getTicks() + sound->getDuration();
		// The request to keep the channel positions holds for one start only. Otherwise the list
		// is emptied before it is resized, so that no channel inherits its place from the line
		// before.
		if (_keepLipSyncChannelStatus) {
			_keepLipSyncChannelStatus = false;
		} else {
			_lipSyncChannelStatus.clear();
			_lipSyncChannelStatus.resize(sound->getChannelCount());
		}
	}
	// Nothing is played yet; updateTalkieSpeech hands the stream to the mixer.
	_talkiePlayPending = true;
}

void TormvaleEngine::updateTalkieSpeech(int16 &talkieIndex, uint32 &talkieEndTicks, int16 textSlot) {
	if (talkieIndex == -1)
		return;
	if (!_talkieSpeechActive) {
		_talkieSpeechActive = true;
		startTalkieSpeech(talkieIndex, talkieEndTicks, textSlot);
		talkieIndex++;
	}
	if (_lipSyncScriptIndex != -1 && _lipSyncAnimationSlot != -1 && _talkieSoundSlot != -1)
		updateLipSync();
	// Just after a game is loaded the sound is held back, while the face above is still drawn.
	// Once released to the mixer, the stream is no longer freed by releaseTalkieSound.
	if (!_gameJustLoaded && _talkiePlayPending) {
		_talkiePlayPending = false;
		// Muted speech still runs its course, silent: the page and the face keep its timing.
		_mixer->playStream(Audio::Mixer::kSpeechSoundType, &_talkieSoundHandle, _talkieAudioStream.release(), -1,
		                   _speechMuted ? 0 : 255, 0, DisposeAfterUse::YES, false, false);
	}
}

void TormvaleEngine::updateLipSync() {
	const LipSyncSoundResource *sound = _res->get<LipSyncSoundResource>(_talkieSoundSlot);
	_lipSyncAnimation = _res->get<AnimationResource>(_lipSyncAnimationSlot);
	// Frame list 0 is the base of the face; the channels are drawn over it in their order.
	drawLipSyncFrame(0);
	if (!_gameJustLoaded)
		_lipSyncElapsedTicks = ticksSince(_lipSyncTicks);
	// Kept statuses may be fewer or more than this recording's channels, so only the channels
	// present in both are run.
	const uint channelCount = MIN<uint>(sound->getChannelCount(), _lipSyncChannelStatus.size());
	for (uint i = 0; i < channelCount; i++) {
		const LipSyncChannel &channel = sound->getChannel(i);
		LipSyncChannelStatus &status = _lipSyncChannelStatus[i];
		// itemCount is the number of items entered, so the current one is at itemCount - 1 and 0
		// means none yet. After the last item the count stays at the size, and that item goes on
		// being shown.
		if (!_gameJustLoaded && status.itemCount >= 0 && (uint)status.itemCount < channel.items.size()) {
			status.ticksLeft = (int16)(status.ticksLeft - _lipSyncElapsedTicks);
			if (status.ticksLeft <= 0) {
				status.itemCount++;
				status.ticksLeft = (int16)(sound->getTicksScale() * channel.items[status.itemCount - 1].duration);
			}
		}
		// A channel with parentChannel -1 is not drawn itself, but it has been advanced above and
		// can still steer its children.
		if (channel.parentChannel == -1 || status.itemCount <= 0 || (uint)status.itemCount > channel.items.size())
			continue;
		int16 frame = channel.items[status.itemCount - 1].index;
		// An unflagged channel picks its picture by its parent's current item as well: own index
		// 2, multiplier 8 and parent index 3 give frame list 2 + 8 * 3 = 26.
		if (!channel.flag && channel.parentChannel >= 0 && (uint)channel.parentChannel < channelCount) {
			const LipSyncChannel &parent = sound->getChannel(channel.parentChannel);
			const LipSyncChannelStatus &parentStatus = _lipSyncChannelStatus[channel.parentChannel];
			if (parentStatus.itemCount > 0 && (uint)parentStatus.itemCount <= parent.items.size())
				frame = (int16)(frame + channel.parentFrameMultiplier * parent.items[parentStatus.itemCount - 1].index);
		}
		drawLipSyncFrame(frame);
	}
}

void TormvaleEngine::drawLipSyncFrame(int16 frameListIndex) {
	if (!_lipSyncAnimation)
		return;
	// A recording that names a mouth its animation lacks shows none there; the line goes on.
	if (frameListIndex < 0 || (uint)frameListIndex >= _lipSyncAnimation->getFrameListCount()) {
		Common::fileWarning(_lipSyncAnimation->getOrigin(),
		                    "TormvaleEngine::drawLipSyncFrame() No frame list %d (%u frame lists)", frameListIndex,
		                    _lipSyncAnimation->getFrameListCount());
		return;
	}
	// The face may only touch rows 82 to 397. The full 640 x 480 area is set again below, since
	// the clip would otherwise also cut whatever is drawn next.
	_screen->setClipRect(0, 82, 639, 397);
	const AnimationFrameList *frames = _lipSyncAnimation->getFrameList(frameListIndex);
	if (frames && !frames->frames.empty())
		_screen->drawAnimationElement(_lipSyncAnimation, (int16)frames->frames[0].elementIndex, _lipSyncX, _lipSyncY, 0);
	_screen->setClipRect(0, 0, 639, 479);
}

void TormvaleEngine::releaseTalkieSound() {
	// A stream the mixer never got is ours to free.
	_talkieAudioStream.reset();
	_talkiePlayPending = false;
	if (_talkieSoundSlot != -1)
		_res->unload(_talkieSoundSlot);
	_talkieSoundSlot = -1;
}

void TormvaleEngine::stopTalkieSpeech() {
	_talkieSpeechActive = false;
	// The playing stream was made from the resource in _talkieSoundSlot, so it is stopped before
	// that is unloaded.
	if (_mixer->isSoundHandleActive(_talkieSoundHandle))
		_mixer->stopHandle(_talkieSoundHandle);
	releaseTalkieSound();
	_lipSyncChannelStatus.clear();
}

// A muted line counts as playing, but one still waiting for the mixer does not.
bool TormvaleEngine::isTalkieSpeechPlaying() const {
	return _mixer->isSoundHandleActive(_talkieSoundHandle);
}

// The line spoken is silenced while muted, and comes back after only where the player has not
// muted speech in the settings.
void TormvaleEngine::setVoicesMuted(bool muted) {
	if (_mixer && _mixer->isSoundHandleActive(_talkieSoundHandle))
		_mixer->setChannelVolume(_talkieSoundHandle, muted || _speechMuted ? 0 : 255);
}

// Has to come before the line starts, because startTalkieSpeech chooses the kind of sound resource
// by _lipSyncScriptIndex. The position is used as given, without taking off the camera.
void TormvaleEngine::startLipSync(const Common::String &pakName, int16 pakSlot, int16 scriptIndex, int16 actorIndex,
                                  int16 x, int16 y) {
	_lipSyncScriptIndex = scriptIndex;
	_lipSyncActorIndex = actorIndex;
	_lipSyncX = x;
	_lipSyncY = y;
	if (_lipSyncAnimationSlot != -1)
		_res->unload(_lipSyncAnimationSlot);
	_lipSyncAnimationSlot = _res->load<AnimationResource>(pakName, pakSlot, kLipSyncAnimationType);
	_lipSyncTicks = getTicks();
}

void TormvaleEngine::stopLipSync() {
	if (_lipSyncScriptIndex != -1) {
		_lipSyncScriptIndex = -1;
		if (_lipSyncAnimationSlot != -1)
			_res->unload(_lipSyncAnimationSlot);
		_lipSyncAnimationSlot = -1;
		// The pointer refers to the animation just given up; null makes drawLipSyncFrame draw
		// nothing.
		_lipSyncAnimation = nullptr;
	}
	// Reset even when no lip-sync was running, so that drawSprites leaves out no actor from here
	// on.
	_lipSyncActorIndex = -1;
}

} // End of namespace Tormvale
