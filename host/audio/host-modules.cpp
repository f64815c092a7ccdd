// The audio services whose libraries live in host modules (see common/host-module.h). Each call
// goes to the module's entry; without the module the service reports itself unavailable.

#include "audio/decoders/flac.h"
#include "audio/decoders/mp3.h"
#include "audio/softsynth/opl/emulators.h"
#include "audio/softsynth/softsynth.h"
#include "common/host-module.h"
#include "common/stream.h"
#include "common/system.h"
#include "common/textconsole.h"

namespace {

// Takes the stream the caller handed over when no decoder can read it.
void releaseStream(Common::SeekableReadStream *stream, DisposeAfterUse::Flag disposeAfterUse) {
	// The pointer goes out of scope at once, which deletes the stream if it was handed over and
	// leaves it alone otherwise.
	Common::DisposablePtr<Common::SeekableReadStream> released(stream, disposeAfterUse);
}

void reportMissing(const char *what) {
	warning("%s is not available in this build of the host", what);
}

// The General MIDI synthesizer without its library: it never opens.
class MidiDriver_Unavailable : public MidiDriver_Channels {
public:
	int open() override { return MERR_DEVICE_NOT_AVAILABLE; }
	bool isOpen() const override { return false; }
	void close() override {}
	using MidiDriver_BASE::send;
	void send(uint32 b) override { (void)b; }
	// The callback is dropped and never called, so nothing may wait for its ticks.
	void setTimerCallback(void *timerParam, TimerProc timerProc) override {
		(void)timerParam;
		(void)timerProc;
	}
	uint32 getBaseTempo() override { return 1000000 / kDefaultTimerFrequency; }
};

} // End of anonymous namespace

namespace Audio {

namespace {

// The signature under which the FLAC and MP3 entries are looked up. The lookup goes by name, so
// the modules' functions must match it.
typedef SeekableAudioStream *(*MakeStream)(Common::SeekableReadStream *, DisposeAfterUse::Flag);

// The stream is dealt with on both paths: the module's entry receives it with its dispose flag, or
// it is released here.
SeekableAudioStream *makeStreamWith(MakeStream make, const char *what, Common::SeekableReadStream *stream,
                                    DisposeAfterUse::Flag disposeAfterUse) {
	if (make)
		return make(stream, disposeAfterUse);
	reportMissing(what);
	releaseStream(stream, disposeAfterUse);
	return nullptr;
}

} // End of anonymous namespace

SeekableAudioStream *makeFLACStream(Common::SeekableReadStream *stream, DisposeAfterUse::Flag disposeAfterUse) {
	// Looked up once, on the first call, and kept for the whole run, also when the result is null.
	static const MakeStream make = Common::findHostModuleFunction<MakeStream>("flac", "tavrinoMakeFLACStream");
	return makeStreamWith(make, "FLAC audio", stream, disposeAfterUse);
}

SeekableAudioStream *makeMP3Stream(Common::SeekableReadStream *stream, DisposeAfterUse::Flag disposeAfterUse) {
	static const MakeStream make = Common::findHostModuleFunction<MakeStream>("mpg123", "tavrinoMakeMP3Stream");
	return makeStreamWith(make, "MPEG audio", stream, disposeAfterUse);
}

PacketizedAudioStream *makePacketizedMP3Stream(Common::SeekableReadStream *firstPacket) {
	typedef PacketizedAudioStream *(*Make)(Common::SeekableReadStream *);
	static const Make make = Common::findHostModuleFunction<Make>("mpg123", "tavrinoMakePacketizedMP3Stream");
	// There is no dispose flag: the packet is always taken over. It is released to the module's
	// entry, or deleted on return when there is none.
	Common::ScopedPtr<Common::SeekableReadStream> packet(firstPacket);
	if (make)
		return make(packet.release());
	reportMissing("MPEG audio");
	return nullptr;
}

} // End of namespace Audio

MidiDriver *createGeneralMidiSynth(Audio::Mixer *mixer) {
	typedef MidiDriver *(*Create)(Audio::Mixer *);
	static const Create create = Common::findHostModuleFunction<Create>("fluidsynth", "tavrinoCreateGeneralMidiSynth");
	if (create)
		return create(mixer);
	reportMissing("The General MIDI synthesizer");
	// Without the module the caller still gets a driver object, not null, and learns of the lack
	// when open() returns MERR_DEVICE_NOT_AVAILABLE.
	return new MidiDriver_Unavailable();
}

MidiDriver *createGeneralMidiSynth() {
	// Without a host system the mixer passed on is null.
	return createGeneralMidiSynth(g_system ? g_system->getMixer() : nullptr);
}

namespace OPL {

bool isLibraryOPLAvailable() {
	// Config::detect() asks this first, so without the module Config::create() returns null and
	// never reaches createLibraryOPL().
	return Common::isHostModuleAvailable("adplug");
}

OPL *createLibraryOPL(Config::DriverId driver, Config::OplType type) {
	typedef OPL *(*Create)(Config::DriverId, Config::OplType);
	static const Create create = Common::findHostModuleFunction<Create>("adplug", "tavrinoCreateLibraryOPL");
	if (create)
		return create(driver, type);
	// Reached through Config::create() only when the module is present but its entry is not found;
	// a direct call also gets here without the module.
	reportMissing("The OPL emulator");
	return nullptr;
}

} // End of namespace OPL
