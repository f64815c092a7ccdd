/*
 * Chooses a music output, names it and builds its driver, and supplies the messages and channel
 * objects that drivers share. detectDevice turns capability flags into a small number, the handle;
 * getMusicType, getDeviceString and createMidi each interpret that number, so they must agree on
 * its meaning. The test factory and the SoundFont path are process-wide settings guarded by one
 * mutex. Drivers built on MidiDriver_Channels hand out channel objects whose calls end as packed
 * messages in the driver's own send.
 */
#include "audio/mididrv.h"
#include "audio/softsynth/softsynth.h"
#include "common/config-manager.h"
#include "common/system.h"
#include "common/textconsole.h"

#include <mutex>
#include <sys/stat.h>

// General MIDI program closest to each MT-32 factory preset.
const byte MidiDriver::_mt32ToGm[128] = {
	  0,   1,   0,   2,   4,   4,   5,   3,  16,  17,  18,  16,  16,  19,  20,  21,
	  6,   6,   6,   7,   7,   7,   8, 112,  62,  62,  63,  63,  38,  38,  39,  39,
	 88,  95,  52,  98,  97,  99,  14,  54, 102,  96,  53, 102,  81, 100,  14,  80,
	 48,  48,  49,  45,  41,  40,  42,  42,  43,  46,  45,  24,  25,  28,  27, 104,
	 32,  32,  34,  33,  36,  37,  35,  35,  79,  73,  72,  72,  74,  75,  64,  65,
	 66,  67,  71,  71,  68,  69,  70,  22,  56,  59,  57,  57,  60,  60,  58,  61,
	 61,  11,  11,  98,  14,   9,  14,  13,  12, 107, 107,  77,  78,  78,  76,  76,
	 47, 117, 127, 118, 118, 116, 115, 119, 115, 112,  55, 124, 123,   0,  14, 117
};

// MT-32 preset closest to each General MIDI program.
const byte MidiDriver::_gmToMt32[128] = {
	  5,   1,   2,   7,   3,   5,  16,  21,  22, 101, 101,  97, 104, 103, 102,  20,
	  8,   9,  11,  12,  14,  15,  87,  15,  59,  60,  61,  62,  67,  44,  79,  23,
	 64,  67,  66,  70,  68,  69,  28,  31,  52,  54,  55,  56,  49,  51,  57, 112,
	 48,  50,  45,  26,  34,  35,  45, 122,  89,  90,  94,  81,  92,  95,  24,  27,
	 78,  79,  80,  81,  84,  85,  86,  82,  74,  72,  76,  77, 110, 107, 108,  76,
	 47,  44, 111,  45,  44,  34,  44,  30,  32,  33,  88,  34,  35,  35,  38,  33,
	 41,  36, 100,  37,  40,  34,  43,  40,  63,  21,  99, 105, 103,  86,  55,  84,
	101, 103, 100, 120, 117, 113,  99, 128, 128, 128, 128, 124, 123, 128, 128, 128
};

// A held sustain pedal keeps notes sounding after an all notes off message, so on each channel the
// pedal has to go up first.
void MidiDriver_BASE::stopAllNotes(bool stopSustainedNotes) {
	for (int i = 0; i < MIDI_CHANNEL_COUNT; ++i) {
		if (stopSustainedNotes)
			send((byte)(0xB0 | i), MIDI_CONTROLLER_SUSTAIN, 0);
		send((byte)(0xB0 | i), MIDI_CONTROLLER_ALL_NOTES_OFF, 0);
	}
}

void MidiDriver::setPitchBendRange(byte channel, uint range) {
	// Registered parameter 0 (pitch bend sensitivity), semitones in data entry MSB.
	if (range > 24)
		range = 24;
	// The low nibble of the status is the channel. The mask keeps a value above 15 from altering
	// the command: channel 18 becomes 2, status 0xB2.
	byte status = (byte)(0xB0 | (channel & 0x0F));
	send(status, 101, 0);
	send(status, 100, 0);
	send(status, 6, (byte)range);
	send(status, 38, 0);
	// Value 127 in both selectors deselects the parameter. Without it, a later data entry message
	// in the song would still change the bend range.
	send(status, 101, 127);
	send(status, 100, 127);
}

void MidiDriver::sendMT32Reset() {
	static const byte resetSysEx[] = { 0x41, 0x10, 0x16, 0x12, 0x7F, 0x00, 0x00, 0x01, 0x00 };
	sysEx(resetSysEx, sizeof(resetSysEx));
}

void MidiDriver::sendGMReset() {
	static const byte resetSysEx[] = { 0x7E, 0x7F, 0x09, 0x01 };
	sysEx(resetSysEx, sizeof(resetSysEx));
	// Some synthesizers ignore the system message; make sure every controller is reset.
	for (int i = 0; i < MIDI_CHANNEL_COUNT; ++i)
		send((byte)(0xB0 | i), MIDI_CONTROLLER_RESET_ALL_CONTROLLERS, 0);
}

const char *MidiDriver::getErrorName(int errorCode) {
	switch (errorCode) {
	case 0: return "No error";
	case MERR_CONNECT_FAILED: return "Cannot connect";
	case MERR_DEVICE_NOT_AVAILABLE: return "Device not available";
	case MERR_ALREADY_OPEN: return "Device already open";
	default: return "Unknown error";
	}
}

namespace {

// Device handles: which driver createMidi builds.
enum DeviceKind {
	// getDeviceString uses these numbers as array indexes, so a new kind needs an entry at the
	// same position in both of its tables.
	kDeviceInvalid = 0,
	kDeviceNull = 1,
	kDeviceGM = 2,
	kDeviceFM = 3,
	kDevicePCSpeaker = 4,
	kDeviceTest = 5
};

// Guards the two test values and g_soundFontPath. It is not recursive, so a function holding it
// must not call another one that locks it.
std::mutex g_settingsMutex;
MidiDriver::TestFactory g_testFactory = nullptr;
MusicType g_testMusicType = MT_GM;
Common::String g_soundFontPath;

const char *const kDefaultSoundFont = "/usr/share/sounds/sf2/FluidR3_GM.sf2";

// stat follows symbolic links, so a link to a regular file counts; a directory, a missing file and
// an empty path do not.
bool fileExists(const Common::String &path) {
	struct stat st;
	return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

} // End of anonymous namespace

void MidiDriver::setTestFactory(TestFactory factory, MusicType musicType) {
	std::lock_guard<std::mutex> lock(g_settingsMutex);
	g_testFactory = factory;
	g_testMusicType = musicType;
}

void MidiDriver::setSoundFontPath(const Common::String &path) {
	std::lock_guard<std::mutex> lock(g_settingsMutex);
	g_soundFontPath = path;
}

Common::String MidiDriver::getSoundFontPath() {
	{
		// The string is copied into the return value before the lock is released, so another
		// thread may replace the path right afterwards.
		std::lock_guard<std::mutex> lock(g_settingsMutex);
		if (!g_soundFontPath.empty())
			return g_soundFontPath;
	}
	// The "soundfont" setting overrides the system's SoundFont.
	if (ConfMan.hasKey("soundfont") && !ConfMan.get("soundfont").empty())
		return ConfMan.get("soundfont");
	return kDefaultSoundFont;
}

MidiDriver::DeviceHandle MidiDriver::detectDevice(int flags) {
	{
		// This block closes before getSoundFontPath runs, because that function takes the same
		// mutex. A test factory wins over any flags, even MDT_NONE.
		std::lock_guard<std::mutex> lock(g_settingsMutex);
		if (g_testFactory)
			return kDeviceTest;
	}
	const Common::String soundFont = getSoundFontPath();
	bool synthAvailable = fileExists(soundFont);
	// The player's own SoundFont that cannot be read is told: the music would go without the
	// synthesizer, or silent, with no word of why.
	if ((flags & MDT_MIDI) && !synthAvailable && ConfMan.hasKey("soundfont") && soundFont == ConfMan.get("soundfont"))
		Common::fileWarning(soundFont, "the SoundFont of the \"soundfont\" setting is no file that can be read: "
		                               "the music plays without the General MIDI synthesizer");
	// Tested before the synthesizer, so flags 0xC08 (MIDI, AdLib, prefer MT-32) give the FM device
	// even with a SoundFont installed. Without the preference, 0x408 gives General MIDI if the
	// SoundFont exists and FM otherwise.
	if ((flags & MDT_PREFER_MT32) && (flags & MDT_ADLIB))
		return kDeviceFM;
	if ((flags & MDT_MIDI) && synthAvailable) {
		if ((flags & MDT_PREFER_MT32) && !(flags & MDT_PREFER_GM))
			warning("No MT-32 device is available, using General MIDI instead");
		return kDeviceGM;
	}
	if (flags & MDT_ADLIB)
		return kDeviceFM;
	if (flags & MDT_PCSPK)
		return kDevicePCSpeaker;
	return kDeviceNull;
}

MusicType MidiDriver::getMusicType(DeviceHandle handle) {
	switch (handle) {
	case kDeviceNull: return MT_NULL;
	case kDeviceGM: return MT_GM;
	case kDeviceFM: return MT_ADLIB;
	case kDevicePCSpeaker: return MT_PCSPK;
	case kDeviceTest: {
		std::lock_guard<std::mutex> lock(g_settingsMutex);
		return g_testMusicType;
	}
	default: return MT_INVALID;
	}
}

Common::String MidiDriver::getDeviceString(DeviceHandle handle, DeviceStringType type) {
	static const char *const ids[] = { "", "null", "gm", "fm", "pcspk", "test" };
	static const char *const names[] = { "", "No music", "General MIDI synthesizer", "FM synthesis",
	                                     "PC speaker", "Test recorder" };
	// DeviceHandle is unsigned, so this one comparison bounds the index into both tables.
	if (handle > kDeviceTest)
		return Common::String();
	return (type == kDriverId || type == kDeviceId) ? ids[handle] : names[handle];
}

MidiDriver *MidiDriver::createMidi(DeviceHandle handle) {
	switch (handle) {
	case kDeviceFM:
		if (g_system && g_system->getMixer())
			return createFMMidiDriver(g_system->getMixer());
		return createNullMidiDriver();
	case kDeviceNull:
	case kDevicePCSpeaker:
		return createNullMidiDriver();
	case kDeviceGM:
		return createGeneralMidiSynth();
	case kDeviceTest: {
		TestFactory f;
		{
			std::lock_guard<std::mutex> lock(g_settingsMutex);
			// The pointer is copied under the lock and called after its release, so a factory may
			// itself call setTestFactory without deadlock. If the factory was cleared after
			// detectDevice, the result is null.
			f = g_testFactory;
		}
		return f ? f() : nullptr;
	}
	default:
		return nullptr;
	}
}

// --- Channels ---

class MidiDriver_Channels::Channel : public MidiChannel {
public:
	Channel(MidiDriver_Channels *owner, byte number) : _owner(owner), _number(number), _allocated(false) {}
	MidiDriver *device() override { return _owner; }
	byte getNumber() override { return _number; }
	// Only clears the flag: the object stays in the driver's array for the next allocateChannel,
	// and no message is sent.
	void release() override { _allocated = false; }
	// The low nibble of b is overwritten: on channel 3, a message with status 0x90 leaves as 0x93.
	void send(uint32 b) override { _owner->send((b & ~0x0Fu) | _number); }
	void pitchBendFactor(byte value) override { _owner->setPitchBendRange(_number, value); }

	// Not owned. The driver owns its channels, so it outlives this pointer.
	MidiDriver_Channels *_owner;
	byte _number;
	bool _allocated;
};

MidiDriver_Channels::MidiDriver_Channels() : _channelMask(0xFFFF) {
	for (int i = 0; i < 16; ++i)
		_channels[i].reset(new Channel(this, (byte)i));
}

// Defined here, where Channel is a complete type, because destroying the scoped pointers deletes
// Channel objects.
MidiDriver_Channels::~MidiDriver_Channels() {
}

// Takes the lowest free channel that the mask allows, or returns null when none is left. With mask
// 1022 (bits 1 to 9) the candidates are 1 to 8, as 9 is the percussion channel.
MidiChannel *MidiDriver_Channels::allocateChannel() {
	for (int i = 0; i < 16; ++i) {
		if (i == MIDI_RHYTHM_CHANNEL || !(_channelMask & (1 << i)) || _channels[i]->_allocated)
			continue;
		_channels[i]->_allocated = true;
		return _channels[i].get();
	}
	return nullptr;
}

// Ignores the mask and the allocated flag, so callers share one object.
MidiChannel *MidiDriver_Channels::getPercussionChannel() {
	return _channels[MIDI_RHYTHM_CHANNEL].get();
}

uint32 MidiDriver_Channels::property(int prop, uint32 param) {
	if (prop == PROP_CHANNEL_MASK) {
		uint32 old = _channelMask;
		// Each call with this property stores param, cut to 16 bits; channelMask() reads without
		// changing it. A narrower mask affects later allocations only: channels already handed out
		// stay with their holders.
		_channelMask = (uint16)param;
		return old;
	}
	return 0;
}
