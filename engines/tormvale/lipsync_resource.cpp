// Lip-sync sound resources: a name, the wave file, then the channels of the mouth animation, each
// a list of (element index, duration) items.

#include "common/debug.h"
#include "common/memstream.h"
#include "common/textconsole.h"

#include "tormvale/sound_resources.h"

namespace Tormvale {

void LipSyncSoundResource::load(Common::MemoryReadStream &source) {
	_channels.clear();
	_ticksScale = 0;
	while (!source.eos() && source.pos() < source.size() && source.readByte() != 0) {
	}
	const uint32 waveSize = source.readUint32LE();
	const int64 wavePos = source.pos();
	loadWaveData(source, waveSize);
	// The channels start four bytes before the end of the wave file.
	if (source.err() || waveSize < 4 || (int64)waveSize > source.size() - wavePos) {
		Common::fileWarning(source, "LipSyncSoundResource::load() The wave file runs past the end of the resource");
		_data.clear();
		return;
	}
	source.seek(wavePos + waveSize - 4);
	_ticksScale = source.readUint32LE();
	const uint32 channelCount = source.readUint32LE() / 4;
	debug(8, "LipSyncSoundResource::load() channelCount = %d", channelCount);
	// Each channel takes at least nine bytes.
	if (source.err() || channelCount > (uint32)(source.size() - source.pos()) / 9) {
		Common::fileWarning(source, "LipSyncSoundResource::load() %u channels do not fit the resource", channelCount);
		return;
	}
	if (channelCount > kMaxChannels)
		Common::fileWarning(source, "LipSyncSoundResource::load() %u channels, more than the %u of a face; the rest are left out",
		                    channelCount, (uint)kMaxChannels);
	for (uint32 c = 0; c < channelCount && c < kMaxChannels; c++) {
		LipSyncChannel channel;
		const uint32 itemCount = source.readUint32LE() / 2;
		channel.flag = source.readByte() != 0;
		channel.parentChannel = source.readSint16LE();
		channel.parentFrameMultiplier = source.readSint16LE();
		debug(8, "LipSyncSoundResource::load() channel: flag = %d; parentChannel = %d; parentFrameMultiplier = %d",
		      channel.flag, channel.parentChannel, channel.parentFrameMultiplier);
		if (source.err() || itemCount > (uint32)(source.size() - source.pos()) / 2) {
			Common::fileWarning(source, "LipSyncSoundResource::load() The items of channel %u do not fit the resource", c);
			_channels.clear();
			return;
		}
		channel.items.resize(itemCount);
		for (LipSyncItem &item : channel.items) {
			item.index = source.readByte();
			item.duration = source.readByte();
			debug(8, "LipSyncSoundResource::load()   item: index = %d; duration = %d", item.index, item.duration);
		}
		_channels.push_back(channel);
	}
	// A channel's parent is another channel of this resource or none.
	for (LipSyncChannel &channel : _channels) {
		if (channel.parentChannel < -1 || channel.parentChannel >= (int16)_channels.size()) {
			Common::fileWarning(source, "LipSyncSoundResource::load() No channel %d to follow", channel.parentChannel);
			channel.parentChannel = -1;
		}
	}
}

} // End of namespace Tormvale
