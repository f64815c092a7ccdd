#ifndef COMMON_DEBUG_CHANNELS_H
#define COMMON_DEBUG_CHANNELS_H

#include "common/str-array.h"
#include "common/singleton.h"
#include "common/array.h"

namespace Common {

// One debug channel of an engine. Most engines use bit masks as ids; an id that is not a single
// bit (such as 100008) is held the same way and tested by equality.
struct DebugChannelDef {
	uint32 channel;
	const char *name;
	const char *description;
};

#define DEBUG_CHANNEL_END { 0, nullptr, nullptr }

class DebugManager : public Singleton<DebugManager> {
public:
	struct DebugChannel {
		uint32 channel = 0;
		String name;
		String description;
		bool enabled = false;
	};

	void addDebugChannel(uint32 channel, const String &name, const String &description);
	void addDebugChannels(const DebugChannelDef *channels);
	void removeAllDebugChannels();
	bool enableDebugChannel(const String &name);
	bool enableDebugChannel(uint32 channel);
	bool disableDebugChannel(const String &name);
	bool disableDebugChannel(uint32 channel);
	void enableAllDebugChannels();
	void disableAllDebugChannels();
	// True when the channel is enabled. A mask that is not a known id matches when any of its bits
	// belongs to an enabled bit-mask channel.
	bool isDebugChannelEnabled(uint32 channel, bool enforce = false) const;
	const Array<DebugChannel> &getDebugChannels() const { return _channels; }
	uint32 enabledMask() const { return _mask; }

private:
	Array<DebugChannel> _channels;
	uint32 _mask = 0;
	bool _allEnabled = false;
	friend class Singleton<DebugManager>;
};

} // End of namespace Common

DECLARE_SINGLETON(Common::DebugManager)
#define DebugMan Common::DebugManager::instance()

#endif
