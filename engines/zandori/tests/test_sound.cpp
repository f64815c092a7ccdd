// The sound pack, the sound layouts, the effect channels and the music over the CD-audio
// manager, on the host's mixer and a recording CD manager.

#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include "audio/audiocd.h"
#include "common/config-manager.h"
#include "common/memstream.h"
#include "common/random.h"
#include "common/textconsole.h"
#include "testing/testing.h"

#include "fixtures/world_writer.h"
#include "zandori/sound.h"

using namespace Zandori;
using namespace ZandoriFixtures;

namespace {

class ZandoriSound : public ::testing::Test {
protected:
	void SetUp() override {
		cd = new FakeAudioCDManager();
		host.system().setAudioCDManager(cd);
		Common::Array<PackEntry> entries;
		entries.push_back(PackEntry{ "BUHO_ZZZ.SMP", rawSound(2000) });
		entries.push_back(PackEntry{ "BIRD_1_1.SMP", waveSound(8000, 1000) });
		entries.push_back(PackEntry{ "BIRD_1_2.SMP", headedSound(1, 22050, 500) });
		entries.push_back(PackEntry{ "BIRD_1_3.SMP", headedSound(2, 16000, 500) });
		entries.push_back(PackEntry{ "11ZZZZZZ.SMP", rawSound(300) });
		entries.push_back(PackEntry{ "TINY", filled(15, 1) });
		const ByteBuffer pack = packFile(entries);
		ASSERT_TRUE(host.writeGameFile("SONIDOS.DAT", pack.data(), pack.size()));
		sound.reset(new SoundManager(host.mixer(), cd));
		sound->loadSoundIndex();
	}

	Testing::TestHost host;
	FakeAudioCDManager *cd = nullptr; // owned by the host system
	Common::ScopedPtr<SoundManager> sound;
};

TEST_F(ZandoriSound, ReadsThePackDirectory) {
	EXPECT_EQ(6u, sound->_soundIndex.size());
	const SonidoFile f = sound->_soundIndex.getVal("BIRD_1_2.SMP");
	EXPECT_EQ(500u + 80u, f._size);
	EXPECT_EQ(8u + 21u * 6u + 2000u + waveSound(8000, 1000).size(), f._offset);
	// A name of fewer than 12 characters ends at its first zero byte.
	EXPECT_TRUE(sound->_soundIndex.contains("TINY"));

	// A wrong magic reads nothing.
	ByteBuffer bad = packFile(Common::Array<PackEntry>());
	bad[0] = 'Q';
	Common::MemoryReadStream s(bad.data(), bad.size());
	SoundManager other(host.mixer(), cd);
	EXPECT_FALSE(other.loadSoundIndex(s));
	EXPECT_TRUE(other._soundIndex.empty());

	// A pack whose signature is damaged leaves the game without its sounds: that is told, naming
	// the file.
	ASSERT_TRUE(host.writeGameFile("SONIDOS.DAT", bad.data(), bad.size()));
	Testing::WarningLog log;
	other.loadSoundIndex();
	ASSERT_EQ(1u, log.messages.size());
	EXPECT_TRUE(log.messages[0].hasPrefix("SONIDOS.DAT has invalid magic")) << log.messages[0].c_str();
	EXPECT_TRUE(other._soundIndex.empty());
	// So does a pack that is not there at all.
	ASSERT_EQ(0, unlink((host.gameDir() + "/SONIDOS.DAT").c_str()));
	SoundManager none(host.mixer(), cd);
	none.loadSoundIndex();
	ASSERT_EQ(2u, log.messages.size());
	EXPECT_TRUE(log.messages[1].hasPrefix("Failed to open SONIDOS.DAT")) << log.messages[1].c_str();
	EXPECT_TRUE(none._soundIndex.empty());

	// A directory that ends before the sounds it counts keeps those it holds, and says so.
	Common::Array<PackEntry> two;
	two.push_back(PackEntry{ "BUHO_ZZZ.SMP", rawSound(200) });
	ByteBuffer cut = packFile(two);
	cut[4] = 3;
	cut.resize(8 + 21 + 10);
	ASSERT_TRUE(host.writeGameFile("SONIDOS.DAT", cut.data(), cut.size()));
	Common::forgetFileWarnings();
	SoundManager third(host.mixer(), cd);
	third.loadSoundIndex();
	EXPECT_EQ(1u, third._soundIndex.size());
	ASSERT_EQ(3u, log.messages.size());
	EXPECT_EQ("SONIDOS.DAT: the directory lists 3 sounds but ends after 1; the others are left out",
	          log.messages[2]);
	Common::forgetFileWarnings();
}

TEST_F(ZandoriSound, DetectsFormats) {
	struct Case {
		const char *name;
		ByteBuffer head;
		uint32 size;
		SoundFormat format;
	};
	const Case cases[] = {
		{ "15 bytes whatever they hold", { 'R', 'I', 'F', 'F' }, 15, kSoundUnknown },
		{ "16 bytes of RIFF", { 'R', 'I', 'F', 'F' }, 16, kSoundWave },
		{ "01 2E", { 0x01, 0x2E }, 16, kSoundHeaderA },
		{ "01 40", { 0x01, 0x40 }, 16, kSoundHeaderB },
		{ "01 7F", { 0x01, 0x7F }, 16, kSoundHeaderB },
		{ "01 80 long", { 0x01, 0x80 }, 101, kSoundRaw },
		{ "01 3F long", { 0x01, 0x3F }, 200, kSoundRaw },
		{ "01 80 short", { 0x01, 0x80 }, 100, kSoundUnknown },
		{ "01 3F short", { 0x01, 0x3F }, 50, kSoundUnknown },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		ByteBuffer data = c.head;
		data.resize(c.size, 0x80);
		EXPECT_EQ(c.format, SoundManager::detectFormat(data.data(), data.size()));
	}
	const ByteBuffer a = headedSound(1, 22050, 10), b = headedSound(2, 16000, 10);
	EXPECT_EQ(22050u, SoundManager::getSampleRate(a.data(), a.size(), kSoundHeaderA));
	EXPECT_EQ(16000u, SoundManager::getSampleRate(b.data(), b.size(), kSoundHeaderB));
	EXPECT_EQ(11025u, SoundManager::getSampleRate(a.data(), a.size(), kSoundRaw));
}

TEST_F(ZandoriSound, PlaysPackSoundsOnFreeChannels) {
	EXPECT_EQ(3, sound->findFreeChannel());
	EXPECT_EQ(3, sound->playSound((uint8)1, -1, 0));
	EXPECT_EQ(4, sound->playSound((uint8)2, -1, 0));
	EXPECT_EQ(5, sound->playSound((uint8)3, -1, -1));
	EXPECT_EQ(6, sound->playSound((uint8)4, -1, 0));
	const Common::Array<Testing::PlayedSound> &played = host.playedSounds();
	ASSERT_EQ(4u, played.size());
	EXPECT_EQ(11025, played[0].streamRate);
	EXPECT_EQ(8000, played[1].streamRate);
	EXPECT_EQ(22050, played[2].streamRate);
	EXPECT_EQ(16000, played[3].streamRate);
	for (const Testing::PlayedSound &p : played) {
		EXPECT_EQ(Audio::Mixer::kSFXSoundType, p.type);
		EXPECT_EQ(128, p.channelVolume);
		EXPECT_EQ(-1, p.id);
	}
	EXPECT_TRUE(sound->isSoundIndexPlaying(2));
	EXPECT_FALSE(sound->isSoundIndexPlaying(9));
	EXPECT_EQ(2, sound->_channelSoundIndex[4]);
	EXPECT_TRUE(sound->isPlaying(5));
	EXPECT_FALSE(sound->isPlaying(15));
	EXPECT_TRUE(sound->isPlaying());
	sound->stopSound(5);
	EXPECT_FALSE(sound->isPlaying(5));
	// A sound not in the pack and a number past the table play nothing.
	Testing::WarningLog log;
	EXPECT_EQ(-1, sound->playSound((uint8)5, -1, 0));
	EXPECT_EQ(-1, sound->playSound((uint8)97, -1, 0));
	EXPECT_EQ(255, sound->_channelSoundIndex[7]);
	// A sound of 15 bytes is of no known layout.
	EXPECT_EQ(-1, sound->playSound(sound->_soundIndex.getVal("TINY"), -1, 0));
	EXPECT_EQ(4u, played.size());
	sound->stopAllSounds();
	EXPECT_FALSE(sound->isPlaying());
}

// A sound of the pack that cannot be played is left out, and the player is told once, naming the
// pack and the sound, whatever was wrong with it; the host's decoders are not handed it.
TEST_F(ZandoriSound, ASoundThatCannotBePlayedIsToldOnceNamingThePackAndTheSound) {
	ByteBuffer waveNoRate = waveSound(8000, 100);
	Testing::writeLE32(waveNoRate, 24, 0);
	ByteBuffer notWave = waveSound(8000, 100);
	notWave[8] = 'X';
	ByteBuffer waveNoChannels = waveSound(8000, 100);
	Testing::writeLE16(waveNoChannels, 22, 0);
	ByteBuffer waveNoData = waveSound(8000, 100);
	waveNoData[36] = 'X';
	ByteBuffer waveBits = waveSound(8000, 100);
	Testing::writeLE16(waveBits, 34, 12);
	ByteBuffer waveCut = waveSound(8000, 100);
	waveCut.resize(30);
	ByteBuffer shortHeader = headedSound(1, 22050, 10);
	shortHeader.resize(40);
	struct Case {
		const char *what;
		ByteBuffer bytes;
		const char *told;
	};
	const Case cases[] = {
		{ "a rate of 0", headedSound(1, 0, 500), "0 Hz" },
		{ "a rate of -1", headedSound(2, 0xFFFFFFFF, 500), "-1 Hz" },
		{ "a rate past what a device plays", headedSound(2, 400000, 500), "400000 Hz" },
		{ "10 bytes", filled(10, 1), "10 bytes" },
		{ "a headed sound shorter than its header", shortHeader, "header" },
		{ "a WAVE file of rate 0", waveNoRate, "0 Hz" },
		{ "a WAVE file of no channels", waveNoChannels, "channels" },
		{ "a WAVE file of 12-bit samples", waveBits, "12-bit" },
		{ "a RIFF file that is no WAVE file", notWave, "not a RIFF WAVE file" },
		{ "a WAVE file without its data", waveNoData, "no data" },
		{ "a WAVE file cut short", waveCut, "WAVE" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		Common::Array<PackEntry> entries;
		entries.push_back(PackEntry{ "BUHO_ZZZ.SMP", c.bytes });
		entries.push_back(PackEntry{ "BIRD_1_1.SMP", rawSound(200) });
		const ByteBuffer pack = packFile(entries);
		ASSERT_TRUE(host.writeGameFile("SONIDOS.DAT", pack.data(), pack.size()));
		SoundManager s(host.mixer(), cd);
		s.loadSoundIndex();
		const uint32 playedBefore = host.playedSounds().size();
		Common::forgetFileWarnings();
		Testing::WarningLog log;
		EXPECT_EQ(-1, s.playSound((uint8)1, -1, 0));
		EXPECT_EQ(-1, s.playSound((uint8)1, -1, -1));
		EXPECT_EQ(playedBefore, host.playedSounds().size());
		ASSERT_EQ(1u, log.messages.size());
		EXPECT_TRUE(log.messages[0].hasPrefix("SONIDOS.DAT: BUHO_ZZZ.SMP: ")) << log.messages[0].c_str();
		EXPECT_TRUE(log.messages[0].contains(c.told)) << log.messages[0].c_str();
		// The other sounds of the pack still play.
		EXPECT_EQ(3, s.playSound((uint8)2, -1, 0));
		EXPECT_EQ(1u, log.messages.size());
	}
	Common::forgetFileWarnings();
}

// The pack gone while the game plays (removed, a folder or a dangling link in its place): its
// sounds are left out and the player is told once, naming the pack; back in place, they play.
TEST_F(ZandoriSound, APackGoneDuringPlayIsToldOnceAndItsSoundsLeftOut) {
	const Common::String path = host.gameDir() + "/SONIDOS.DAT", kept = host.gameDir() + "/kept.dat";
	for (int damage = 0; damage < 3; damage++) {
		SCOPED_TRACE(damage);
		ASSERT_EQ(0, rename(path.c_str(), kept.c_str()));
		if (damage == 1) {
			ASSERT_EQ(0, mkdir(path.c_str(), 0755));
		} else if (damage == 2) {
			ASSERT_EQ(0, symlink("gone/SONIDOS.DAT", path.c_str()));
		}
		const uint32 playedBefore = host.playedSounds().size();
		Common::forgetFileWarnings();
		Testing::WarningLog log;
		EXPECT_EQ(-1, sound->playSound((uint8)1, -1, 0));
		EXPECT_EQ(-1, sound->playSound((uint8)2, -1, 0));
		EXPECT_EQ(playedBefore, host.playedSounds().size());
		ASSERT_EQ(1u, log.messages.size());
		EXPECT_TRUE(log.messages[0].hasPrefix("SONIDOS.DAT: BUHO_ZZZ.SMP: the pack cannot be opened")) << log.messages[0].c_str();
		ASSERT_EQ(0, damage == 1 ? rmdir(path.c_str()) : damage == 2 ? unlink(path.c_str()) : 0);
		ASSERT_EQ(0, rename(kept.c_str(), path.c_str()));
		EXPECT_EQ(3, sound->playSound((uint8)1, -1, 0));
		EXPECT_EQ(playedBefore + 1, host.playedSounds().size());
		sound->stopAllSounds();
	}
	Common::forgetFileWarnings();
}

TEST_F(ZandoriSound, AllChannelsBusyTakesChannelZeroAndStopsItsSound) {
	EXPECT_EQ(0, sound->playSound((uint8)1, 0, -1));
	const Audio::SoundHandle first = sound->_sfxHandles[0];
	for (int c = 3; c < 15; c++)
		EXPECT_EQ(c, sound->playSound((uint8)1, -1, -1));
	EXPECT_EQ(0, sound->findFreeChannel());
	EXPECT_EQ(0, sound->playSound((uint8)2, -1, 0));
	EXPECT_FALSE(host.mixer()->isSoundHandleActive(first));
	EXPECT_TRUE(sound->isPlaying(0));
	EXPECT_EQ(2, sound->_channelSoundIndex[0]);

	// A named channel stops what plays there.
	const Audio::SoundHandle third = sound->_sfxHandles[3];
	EXPECT_EQ(3, sound->playSound((uint8)4, 3, 0));
	EXPECT_FALSE(host.mixer()->isSoundHandleActive(third));
	// Memory samples take their channel over the same way.
	sound->playSound(filled(100, 0x80), 3);
	EXPECT_EQ(11025, host.playedSounds().back().streamRate);
	sound->playClick();
	EXPECT_TRUE(sound->isPlaying(0));
}

TEST_F(ZandoriSound, MusicPausesAndResumesWhereItWas) {
	sound->playMusicTrack(5, true);
	ASSERT_EQ(1u, cd->plays.size());
	EXPECT_EQ(5, cd->plays[0].track);
	EXPECT_EQ(-1, cd->plays[0].numLoops);
	EXPECT_EQ(0, cd->plays[0].startFrame);
	EXPECT_EQ(Audio::Mixer::kMusicSoundType, cd->plays[0].soundType);
	// The same track while it plays is not restarted.
	sound->playMusicTrack(5, true);
	EXPECT_EQ(1u, cd->plays.size());

	host.advanceTime(2000);
	sound->pauseMusic();
	EXPECT_EQ(150u, sound->_musicStartFrame);
	EXPECT_FALSE(sound->isMusicPlaying());
	EXPECT_TRUE(sound->isPaused());
	sound->pauseMusic(); // a second pause counts nothing
	EXPECT_EQ(150u, sound->_musicStartFrame);

	sound->playMusicTrack(5, true);
	ASSERT_EQ(2u, cd->plays.size());
	EXPECT_EQ(150, cd->plays[1].startFrame);
	EXPECT_FALSE(sound->isPaused());

	// The second pause counts from the resume.
	host.advanceTime(1000);
	sound->pauseMusic();
	EXPECT_EQ(225u, sound->_musicStartFrame);
	// Another track starts from its beginning.
	sound->playMusicTrack(7, false);
	ASSERT_EQ(3u, cd->plays.size());
	EXPECT_EQ(7, cd->plays[2].track);
	EXPECT_EQ(1, cd->plays[2].numLoops);
	EXPECT_EQ(0, cd->plays[2].startFrame);
	sound->stopMusic();
	EXPECT_FALSE(sound->isMusicPlaying());
}

// A looping track is paused after it has gone round (on the host's CD manager over a 2 s track
// file): its place lies past the file's end, and the music comes back from the track's start,
// not silence.
TEST_F(ZandoriSound, ALoopPausedAfterGoingRoundResumes) {
	const ByteBuffer track = waveSound(8000, 16000);
	ASSERT_TRUE(host.writeGameFile("track5.wav", track.data(), track.size()));
	DefaultAudioCDManager disc(host.mixer());
	SoundManager s(host.mixer(), &disc);
	s.playMusicTrack(5, true);
	ASSERT_TRUE(s.isMusicPlaying());
	host.advanceTime(1000);
	s.pauseMusic();
	s.playMusicTrack(5, true);
	EXPECT_TRUE(s.isMusicPlaying()) << "paused within the track";
	EXPECT_EQ(75u, s._musicStartFrame);

	host.advanceTime(3000);
	s.pauseMusic();
	EXPECT_FALSE(s.isMusicPlaying());
	s.playMusicTrack(5, true);
	EXPECT_TRUE(s.isMusicPlaying()) << "paused after going round";
	EXPECT_EQ(0u, s._musicStartFrame);
	s.stopMusic();
}

TEST_F(ZandoriSound, AmbientTicksAndVolumes) {
	Common::RandomSource random("test");
	SoundManager s(host.mixer(), cd, &random);
	for (unsigned long frame : { 0ul, 30ul, 32ul, 33ul, 62ul }) {
		SCOPED_TRACE(frame);
		for (int i = 0; i < 20; i++)
			EXPECT_EQ(-1, s.tickAmbientSound(frame));
	}
	bool slot[4] = {};
	int none = 0;
	for (int i = 0; i < 400; i++) {
		const int r = s.tickAmbientSound(31 + 32 * (i % 5));
		ASSERT_GE(r, -1);
		ASSERT_LE(r, 3);
		if (r < 0)
			none++;
		else
			slot[r] = true;
	}
	EXPECT_GT(none, 0);
	EXPECT_TRUE(slot[0] && slot[1] && slot[2] && slot[3]);

	s.setVolumeSfx(100);
	s.setVolumeMusic(200);
	EXPECT_EQ(100, s.getVolumeSfx());
	EXPECT_EQ(200, s.getVolumeMusic());
	EXPECT_EQ(100, s.getVolumeMaster());
	s.setVolumeMaster(50);
	EXPECT_EQ(50, s.getVolumeSfx());
	EXPECT_EQ(50, s.getVolumeMusic());
	EXPECT_EQ(50, ConfMan.getInt("speech_volume"));
}

} // End of anonymous namespace
