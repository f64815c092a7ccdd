/*
 * Formats printf-style messages and writes them to standard output, with a newline except for the
 * debugN and debugCN forms. The debug functions test the global level, the channel or both before
 * formatting, so a suppressed message costs little. DebugManager holds the channel list and,
 * beside it, a mask of the enabled channels whose id is a single bit; the flags and the mask have
 * to change together. The first write that fails leaves its errno in a static that the program can
 * ask for later.
 */
#include "common/debug.h"
#include "common/debug-channels.h"

#include <cerrno>
#include <cstdio>

DEFINE_SINGLETON(Common::DebugManager)

int gDebugLevel = -1;

namespace Common {

// Subtracting 1 flips the lowest set bit and those below it, so the AND is zero only for a single
// bit: 8 & 7 is 0, but 6 & 5 is 4. Zero is excluded by itself.
static inline bool isSingleBit(uint32 v) {
	return v != 0 && (v & (v - 1)) == 0;
}

void DebugManager::addDebugChannel(uint32 channel, const String &name, const String &description) {
	for (DebugChannel &c : _channels) {
		if (c.channel == channel || c.name.equalsIgnoreCase(name)) {
			// Registering again replaces the earlier entry but keeps its state.
			if (c.enabled && isSingleBit(c.channel))
				_mask &= ~c.channel;
			c.channel = channel;
			c.name = name;
			c.description = description;
			// A channel registered after all were enabled starts enabled too.
			c.enabled = c.enabled || _allEnabled;
			if (c.enabled && isSingleBit(channel))
				_mask |= channel;
			return;
		}
	}
	DebugChannel c;
	c.channel = channel;
	c.name = name;
	c.description = description;
	c.enabled = _allEnabled;
	_channels.push_back(c);
	if (c.enabled && isSingleBit(channel))
		_mask |= channel;
}

void DebugManager::addDebugChannels(const DebugChannelDef *channels) {
	if (!channels)
		return;
	// The list ends at the first entry with a null name, as DEBUG_CHANNEL_END has.
	for (; channels->name; ++channels)
		addDebugChannel(channels->channel, channels->name, channels->description ? channels->description : "");
}

void DebugManager::removeAllDebugChannels() {
	_channels.clear();
	_mask = 0;
	_allEnabled = false;
}

// Keeps a channel's flag and the mask in step. An id of several bits changes only the flag, since
// its bits in the mask would enable unrelated channels.
static void setState(DebugManager::DebugChannel &c, bool enable, uint32 &mask) {
	c.enabled = enable;
	if (isSingleBit(c.channel)) {
		if (enable)
			mask |= c.channel;
		else
			mask &= ~c.channel;
	}
}

bool DebugManager::enableDebugChannel(const String &name) {
	if (name.equalsIgnoreCase("all")) {
		enableAllDebugChannels();
		return true;
	}
	for (DebugChannel &c : _channels) {
		if (c.name.equalsIgnoreCase(name)) {
			setState(c, true, _mask);
			return true;
		}
	}
	return false;
}

bool DebugManager::enableDebugChannel(uint32 channel) {
	for (DebugChannel &c : _channels) {
		if (c.channel == channel) {
			setState(c, true, _mask);
			return true;
		}
	}
	return false;
}

bool DebugManager::disableDebugChannel(const String &name) {
	if (name.equalsIgnoreCase("all")) {
		disableAllDebugChannels();
		return true;
	}
	for (DebugChannel &c : _channels) {
		if (c.name.equalsIgnoreCase(name)) {
			setState(c, false, _mask);
			// Channels registered from now on start disabled again; those already enabled stay so.
			_allEnabled = false;
			return true;
		}
	}
	return false;
}

bool DebugManager::disableDebugChannel(uint32 channel) {
	for (DebugChannel &c : _channels) {
		if (c.channel == channel) {
			setState(c, false, _mask);
			_allEnabled = false;
			return true;
		}
	}
	return false;
}

void DebugManager::enableAllDebugChannels() {
	_allEnabled = true;
	for (DebugChannel &c : _channels)
		setState(c, true, _mask);
}

void DebugManager::disableAllDebugChannels() {
	_allEnabled = false;
	// The whole mask is cleared here, so the loop can reset the flags without setState.
	_mask = 0;
	for (DebugChannel &c : _channels)
		c.enabled = false;
}

// An id registered as such (a bit or not) answers with its own state, so an id like 100008
// never matches through the bits it happens to share with bit-mask channels. Any other value is
// a mask of bit channels. The enforce flag changes nothing: every query is exact.
bool DebugManager::isDebugChannelEnabled(uint32 channel, bool enforce) const {
	(void)enforce;
	if (channel == 0)
		return false;
	for (const DebugChannel &c : _channels)
		if (c.channel == channel)
			return c.enabled;
	// With channels 1 and 4 enabled the mask is 5: an unregistered 6 matches through bit 4, an
	// unregistered 2 does not.
	return (channel & _mask) != 0;
}

} // End of namespace Common

static int g_standardOutputFailure = 0;

void noteStandardOutputFailure() {
	// Keeps the first reason only; if errno was 0, a later failure can still supply one.
	if (!g_standardOutputFailure)
		g_standardOutputFailure = errno;
}

int standardOutputFailure() {
	return g_standardOutputFailure;
}

static void output(const Common::String &text, bool newline) {
	Common::String line = text;
	if (newline)
		line += '\n';
	// Cleared first so that an old errno is not taken for the reason of this failure. The flush
	// after each message brings a failure to light at that message.
	errno = 0;
	if (fputs(line.c_str(), stdout) < 0 || fflush(stdout) != 0)
		noteStandardOutputFailure();
}

bool debugLevelSet(int level) {
	return level <= gDebugLevel;
}

// A level of -1 asks whether the channel is enabled at any debug level.
bool debugChannelSet(int level, uint32 debugChannels) {
	// Level -1 skips this test, so the channel alone decides even while gDebugLevel is at its
	// initial -1.
	if (level != -1 && level > gDebugLevel)
		return false;
	return Common::DebugManager::instance().isDebugChannelEnabled(debugChannels);
}

void debug(const char *s, ...) {
	// A message without a level counts as level 0: silent at the initial -1, shown from 0 up.
	if (gDebugLevel < 0)
		return;
	va_list va;
	va_start(va, s);
	Common::String msg = Common::String::vformat(s, va);
	va_end(va);
	output(msg, true);
}

void debug(int level, const char *s, ...) {
	if (level > gDebugLevel)
		return;
	va_list va;
	va_start(va, s);
	Common::String msg = Common::String::vformat(s, va);
	va_end(va);
	output(msg, true);
}

void debugN(int level, const char *s, ...) {
	if (level > gDebugLevel)
		return;
	va_list va;
	va_start(va, s);
	Common::String msg = Common::String::vformat(s, va);
	va_end(va);
	output(msg, false);
}

void debugC(int level, uint32 debugChannels, const char *s, ...) {
	if (level > gDebugLevel || !Common::DebugManager::instance().isDebugChannelEnabled(debugChannels))
		return;
	va_list va;
	va_start(va, s);
	Common::String msg = Common::String::vformat(s, va);
	va_end(va);
	output(msg, true);
}

// Without a level the message shows whenever its channel is enabled.
void debugC(uint32 debugChannels, const char *s, ...) {
	if (!Common::DebugManager::instance().isDebugChannelEnabled(debugChannels))
		return;
	va_list va;
	va_start(va, s);
	Common::String msg = Common::String::vformat(s, va);
	va_end(va);
	output(msg, true);
}

void debugCN(int level, uint32 debugChannels, const char *s, ...) {
	if (level > gDebugLevel || !Common::DebugManager::instance().isDebugChannelEnabled(debugChannels))
		return;
	va_list va;
	va_start(va, s);
	Common::String msg = Common::String::vformat(s, va);
	va_end(va);
	output(msg, false);
}

// Tests neither level nor channel.
void logInfo(const char *s, ...) {
	va_list va;
	va_start(va, s);
	Common::String msg = Common::String::vformat(s, va);
	va_end(va);
	output(msg, true);
}
