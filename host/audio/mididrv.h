#ifndef AUDIO_MIDIDRV_H
#define AUDIO_MIDIDRV_H

#include "common/types.h"
#include "common/str.h"
#include "common/ptr.h"
#include "common/timer.h"

namespace Common { class SeekableReadStream; }

// Music device types an engine can ask for. The numbers are part of the plug-in interface.
enum MusicType {
	MT_INVALID = -1, // no device
	MT_AUTO = 0,
	MT_NULL = 1,     // silent driver that only keeps time
	MT_PCSPK = 2,
	MT_PCJR = 3,
	MT_CMS = 4,
	MT_ADLIB = 5,    // FM synthesis (OPL)
	MT_C64 = 6,
	MT_AMIGA = 7,
	MT_APPLEIIGS = 8,
	MT_TOWNS = 9,
	MT_PC98 = 10,
	MT_SEGACD = 11,
	MT_GM = 12,      // General MIDI
	MT_MT32 = 13,    // MT-32 compatible module
	MT_GS = 14       // General MIDI with the GS extensions
};

// Device flags for MidiDriver::detectDevice: which kinds of device the engine can drive.
enum MidiDriverFlags {
	MDT_NONE = 0,
	MDT_PCSPK = 1 << 0,
	MDT_CMS = 1 << 1,
	MDT_PCJR = 1 << 2,
	MDT_ADLIB = 1 << 3,       // 0x8: FM (OPL) device
	MDT_C64 = 1 << 4,
	MDT_AMIGA = 1 << 5,
	MDT_APPLEIIGS = 1 << 6,
	MDT_TOWNS = 1 << 7,
	MDT_PC98 = 1 << 8,
	MDT_SEGACD = 1 << 9,
	MDT_MIDI = 1 << 10,       // 0x400: a real MIDI device or synthesizer
	MDT_PREFER_MT32 = 1 << 11, // 0x800
	MDT_PREFER_GM = 1 << 12,  // 0x1000
	MDT_PREFER_FLUID = 1 << 13
};

class MidiChannel;

// The receiving side of MIDI messages. Parsers send to it; drivers and engine-side filters
// (players that adjust volumes, map programs, ...) implement it.
//
// A short message packs the status byte in bits 0-7, the first data byte in bits 8-15 and the
// second data byte in bits 16-23. System-exclusive data is passed without the leading 0xF0 and
// the closing 0xF7.
class MidiDriver_BASE {
public:
	static constexpr uint8 MIDI_CHANNEL_COUNT = 16;
	static constexpr uint8 MIDI_RHYTHM_CHANNEL = 9;

	static constexpr byte MIDI_COMMAND_NOTE_OFF = 0x80;
	static constexpr byte MIDI_COMMAND_NOTE_ON = 0x90;
	static constexpr byte MIDI_COMMAND_POLYPHONIC_AFTERTOUCH = 0xA0;
	static constexpr byte MIDI_COMMAND_CONTROL_CHANGE = 0xB0;
	static constexpr byte MIDI_COMMAND_PROGRAM_CHANGE = 0xC0;
	static constexpr byte MIDI_COMMAND_CHANNEL_AFTERTOUCH = 0xD0;
	static constexpr byte MIDI_COMMAND_PITCH_BEND = 0xE0;
	static constexpr byte MIDI_COMMAND_SYSTEM = 0xF0;

	static constexpr byte MIDI_CONTROLLER_VOLUME = 0x07;
	static constexpr byte MIDI_CONTROLLER_PANNING = 0x0A;
	static constexpr byte MIDI_CONTROLLER_SUSTAIN = 0x40;
	static constexpr byte MIDI_CONTROLLER_RESET_ALL_CONTROLLERS = 0x79;
	static constexpr byte MIDI_CONTROLLER_ALL_NOTES_OFF = 0x7B;

	static constexpr byte MIDI_META_END_OF_TRACK = 0x2F;
	static constexpr byte MIDI_META_SET_TEMPO = 0x51;

	virtual ~MidiDriver_BASE() {}

	virtual void send(uint32 b) = 0;
	// A message from one of several sources (source -1: none); plain drivers ignore the source.
	virtual void send(int8 source, uint32 b) { (void)source; send(b); }
	void send(byte status, byte firstOp, byte secondOp) {
		send((uint32)status | ((uint32)firstOp << 8) | ((uint32)secondOp << 16));
	}
	void send(int8 source, byte status, byte firstOp, byte secondOp) {
		send(source, (uint32)status | ((uint32)firstOp << 8) | ((uint32)secondOp << 16));
	}
	virtual void sysEx(const byte *msg, uint16 length) { (void)msg; (void)length; }
	// Sends the message and returns how many milliseconds the device needs before the next one
	// (the caller waits); drivers that need no pause return 0.
	virtual uint16 sysExNoDelay(const byte *msg, uint16 length) { sysEx(msg, length); return 0; }
	virtual void metaEvent(byte type, const byte *data, uint16 length) { (void)type; (void)data; (void)length; }
	virtual void metaEvent(int8 source, byte type, const byte *data, uint16 length) {
		(void)source;
		metaEvent(type, data, length);
	}
	// Silences every channel: sustain off first when stopSustainedNotes, then all notes off.
	virtual void stopAllNotes(bool stopSustainedNotes = false);
	virtual bool isReady(int8 source = -1) { (void)source; return true; }
};

// A music output device. Open it before use and close it when done.
class MidiDriver : public MidiDriver_BASE {
public:
	typedef uint32 DeviceHandle;
	typedef Common::TimerManager::TimerProc TimerProc;

	enum DeviceStringType { kDriverName, kDriverId, kDeviceName, kDeviceId };

	enum {
		MERR_CONNECT_FAILED = 1,
		MERR_DEVICE_NOT_AVAILABLE = 2,
		MERR_ALREADY_OPEN = 3
	};

	enum {
		PROP_TIMEDIV = 1,
		PROP_OLD_ADLIB = 2,
		PROP_CHANNEL_MASK = 3, // channels (bit per channel) the driver may use; 1022 = channels 2 to 10
		PROP_USER_VOLUME_SCALING = 4,
		// 1 when the driver's sound is a music stream on the host mixer, which applies the
		// player's music volume and mute to it; 0 for a device the mixer does not reach.
		PROP_MIXED_AS_MUSIC = 5
	};

	// The timer rate of drivers that do not state their own: 250 calls a second.
	static constexpr uint32 kDefaultTimerFrequency = 250;

	// MT-32 program to General MIDI program, and back.
	static const byte _mt32ToGm[128];
	static const byte _gmToMt32[128];

	// Picks a device for the flags. Choices made here:
	//  - MDT_MIDI gives the General MIDI synthesizer when its SoundFont is installed.
	//  - MDT_PREFER_MT32 together with MDT_ADLIB gives the FM device (MT-32 songs on a General
	//    MIDI synthesizer need program mapping and lose their custom timbres, FM keeps closer);
	//    MDT_PREFER_MT32 without MDT_ADLIB falls back to General MIDI with a warning.
	//  - MDT_ADLIB alone (or without a synthesizer) gives the FM device, MDT_PCSPK the speaker.
	//  - No usable flag gives the null device (silent, keeps time). Never an invalid handle.
	static DeviceHandle detectDevice(int flags);
	static MusicType getMusicType(DeviceHandle handle);
	static Common::String getDeviceString(DeviceHandle handle, DeviceStringType type);
	// The driver for the handle, not yet opened; null for the invalid handle 0. The FM device
	// gives General MIDI on an emulated FM chip (the null driver when the host has no mixer);
	// the PC speaker device gives the null driver.
	static MidiDriver *createMidi(DeviceHandle handle);

	// Tests: when set, detectDevice returns a device whose createMidi calls this factory and
	// whose music type is musicType.
	typedef MidiDriver *(*TestFactory)();
	static void setTestFactory(TestFactory factory, MusicType musicType = MT_GM);

	// Where the General MIDI synthesizer loads its instruments from. Set here it wins; else the
	// "soundfont" setting; else the system's General MIDI SoundFont.
	static void setSoundFontPath(const Common::String &path);
	static Common::String getSoundFontPath();

	virtual ~MidiDriver() {}

	// Slot order below follows the plug-in interface.
	virtual int open() = 0;
	virtual bool isOpen() const = 0;
	virtual void close() = 0;
	// Reads or sets a driver property; returns the previous value (0 when unknown).
	virtual uint32 property(int prop, uint32 param) { (void)prop; (void)param; return 0; }
	virtual void setPitchBendRange(byte channel, uint range);
	// The callback runs at the driver's rate (getBaseTempo microseconds apart) on the driver's
	// timer thread or audio side. A null callback removes it.
	virtual void setTimerCallback(void *timerParam, TimerProc timerProc) = 0;
	virtual uint32 getBaseTempo() = 0;
	virtual MidiChannel *allocateChannel() = 0;
	virtual MidiChannel *getPercussionChannel() = 0;
	virtual void setEngineSoundFont(Common::SeekableReadStream *soundFontData) { (void)soundFontData; }
	virtual bool acceptsSoundFontData() { return false; }

	// Resets. sysEx framing bytes are not included in what is sent.
	void sendMT32Reset();
	void sendGMReset();

	static const char *getErrorName(int errorCode);
};

// One MIDI channel of a driver, as handed out by allocateChannel.
class MidiChannel {
public:
	virtual ~MidiChannel() {}
	virtual MidiDriver *device() = 0;
	virtual byte getNumber() = 0;
	virtual void release() = 0;

	virtual void send(uint32 b) = 0; // the channel nibble of b is replaced by this channel's
	virtual void noteOff(byte note) { send(0x80 | ((uint32)note << 8)); }
	virtual void noteOn(byte note, byte velocity) { send(0x90 | ((uint32)note << 8) | ((uint32)velocity << 16)); }
	virtual void programChange(byte program) { send(0xC0 | ((uint32)program << 8)); }
	// bend is -8192..8191, 0 centre.
	virtual void pitchBend(int16 bend) {
		uint32 v = (uint32)(bend + 0x2000) & 0x3FFF;
		send(0xE0 | ((v & 0x7F) << 8) | ((v >> 7) << 16));
	}
	virtual void controlChange(byte control, byte value) { send(0xB0 | ((uint32)control << 8) | ((uint32)value << 16)); }
	virtual void pitchBendFactor(byte value) { (void)value; }
	virtual void volume(byte value) { controlChange(7, value); }
	virtual void panPosition(byte value) { controlChange(10, value); }
	virtual void modulationWheel(byte value) { controlChange(1, value); }
	virtual void sustain(bool value) { controlChange(64, value ? 127 : 0); }
	virtual void effectLevel(byte value) { controlChange(91, value); }
	virtual void chorusLevel(byte value) { controlChange(93, value); }
	virtual void allNotesOff() { controlChange(123, 0); }
	virtual void sysEx_customInstrument(uint32 type, const byte *instr) { (void)type; (void)instr; }
};

// A driver with sixteen plain channels that turn channel calls into messages for the driver.
// allocateChannel hands out channels other than the percussion channel 9, each once, until
// they are released.
class MidiDriver_Channels : public MidiDriver {
public:
	MidiDriver_Channels();
	~MidiDriver_Channels() override;
	MidiChannel *allocateChannel() override;
	MidiChannel *getPercussionChannel() override;
	uint32 property(int prop, uint32 param) override;
	// The channel mask set through property 3 (all sixteen by default).
	uint16 channelMask() const { return _channelMask; }
private:
	class Channel;
	Common::ScopedPtr<Channel> _channels[16];
	uint16 _channelMask;
};

#endif
