#include "testing/testing.h"

#include "common/endian.h"
#include "common/fs.h"

#include "metaengine.h"
#include "testrect.h"

#include <gtest/gtest.h>
#include <cerrno>
#include <cstring>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <atomic>
#include <unistd.h>

namespace {

struct RunResult {
	int status = -1;
	Common::String out, err;
};

// The tavrino program's command, with the player's folders in the host's root (a run given no
// --config or --savepath uses them).
Common::String tavrinoCommand(Testing::TestHost &host) {
	return Testing::userFoldersIn(host.rootDir()) + Testing::programCommand(TAVRINO_BIN_DIR "/tavrino");
}

// Runs the tavrino program with the arguments; captures exit status, stdout and stderr.
// env (NAME=value assignments, each followed by a space) is set for the program alone.
RunResult runTavrino(Testing::TestHost &host, const Common::String &args, const Common::String &env = "") {
	Common::String outFile = host.rootDir() + "/stdout.txt", errFile = host.rootDir() + "/stderr.txt";
	Common::String cmd = env + tavrinoCommand(host) + " " + args + " >" + outFile + " 2>" + errFile;
	RunResult r;
	int raw = system(cmd.c_str());
	r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
	r.out = Testing::readTextFile(outFile);
	r.err = Testing::readTextFile(errFile);
	return r;
}

uint32 countLines(const Common::String &s) {
	uint32 n = 0;
	for (char c : s)
		n += c == '\n';
	return n;
}

TEST(TavrinoProgram, ListsTheEnginesFoundBesideIt) {
	Testing::TestHost host;
	RunResult r = runTavrino(host, "--list-engines");
	EXPECT_EQ(r.status, 0) << r.err.c_str();
	EXPECT_TRUE(r.out.contains("testrect")) << r.out.c_str();
	EXPECT_TRUE(r.out.contains("Test Rectangle")) << r.out.c_str();
	EXPECT_EQ(runTavrino(host, "--version").status, 0);
	EXPECT_EQ(runTavrino(host, "--help").status, 0);
}

// Listing the engines loads every plug-in but uses no media service, so the dynamic loader opens
// none of the media libraries.
TEST(TavrinoProgram, ListingTheEnginesLoadsNoMediaLibrary) {
	Testing::TestHost host;
	RunResult r = runTavrino(host, "--list-engines", "LD_DEBUG=files ");
	EXPECT_EQ(r.status, 0) << r.err.c_str();
	ASSERT_TRUE(r.err.contains("libtavrino_host.so")) << "no loader log: " << r.err.c_str();
	EXPECT_STREQ(Testing::findMediaLibrary(r.err).c_str(), "") << r.err.c_str();
}

TEST(TavrinoProgram, BadInputGivesOneLineAndAFailureStatus) {
	Testing::TestHost host;
	ASSERT_TRUE(host.writeGameFile("unrelated.txt", "nothing to see"));
	Common::String config = host.rootDir() + "/fail.ini";
	FILE *f = fopen(config.c_str(), "wb");
	ASSERT_TRUE(f);
	fputs("[testrect]\ntestrect_fail=true\n", f);
	fclose(f);
	// Memory that runs out ends the run with a message that says so, not an abort.
	const Common::String outOfMemory = host.rootDir() + "/memory.ini";
	f = fopen(outOfMemory.c_str(), "wb");
	ASSERT_TRUE(f);
	fputs("[testrect]\ntestrect_out_of_memory=true\n", f);
	fclose(f);
	const Common::String outOfMemoryOnAThread = host.rootDir() + "/thread.ini";
	f = fopen(outOfMemoryOnAThread.c_str(), "wb");
	ASSERT_TRUE(f);
	fputs("[testrect]\ntestrect_out_of_memory=thread\n", f);
	fclose(f);
	// A plug-in folder with nothing to load, and one with a named pipe under a plug-in's name
	// (which nothing writes: opening it to read would wait for ever).
	const Common::String noPlugins = host.rootDir() + "/no-plugins", pipePlugins = host.rootDir() + "/pipe-plugins";
	ASSERT_EQ(0, mkdir(noPlugins.c_str(), 0755));
	ASSERT_EQ(0, mkdir(pipePlugins.c_str(), 0755));
	ASSERT_EQ(0, mkfifo((pipePlugins + "/testrect.so").c_str(), 0644));

	struct Case {
		Common::String args;
		Common::String messagePart;
	};
	const Case cases[] = {
		{ "--engine nosuchengine", "unknown engine nosuchengine" },
		{ "--path " + host.rootDir() + "/missing", "does not exist" },
		{ "--detect " + host.gameDir(), "no game found" },
		{ "--path " + host.gameDir(), "no game found" },
		{ "--detect " + host.gameDir() + " --engine testrect", "no testrect game found in " + host.gameDir() },
		{ "--plugin-dir " TAVRINO_BAD_PLUGIN_DIR " --list-engines", "version 2, expected 1" },
		{ "--plugin-dir " + host.rootDir() + "/missing --list-engines", "does not exist" },
		{ "--plugin-dir " + noPlugins + " --list-engines", "no plug-in found in " + noPlugins },
		{ "--plugin-dir " + pipePlugins + " --list-engines", "testrect.so: it is not a file" },
		{ "--plugin-dir " + config + " --list-engines", config + " is not a folder" },
		{ "--detect " + config, config + " is not a folder" },
		{ "--path /dev/null", "/dev/null is not a folder" },
		{ "--detect ''", "option --detect needs a value" },
		{ "--path '' --headless", "option --path needs a value" },
		{ "--headless --engine '' --frames 5", "option --engine needs a value" },
		{ "--headless --engine testrect --frames 5 --savepath ''", "option --savepath needs a value" },
		{ "--headless --engine testrect --frames 5 --config ''", "option --config needs a value" },
		{ "--headless --frames", "needs a number" },
		{ "--headless --engine testrect --stop-at -5", "--stop-at needs a number of milliseconds" },
		{ "--headless --engine testrect --contact-interval 0", "needs a number of milliseconds" },
		{ "--headless --engine testrect --frames 5 --contact-sheet " + host.rootDir() + "/no/such/dir/s.png", "contact sheet" },
		{ "--headless --engine testrect --frames 5 --wav " + host.rootDir() + "/no/such/dir/s.wav", "sound file" },
		{ "--headless --engine testrect --frames 5 --frame-log " + host.rootDir() + "/no/such/dir/f.txt", "frame log" },
		{ "--headless --stall 5", "--stall needs AT:MS" },
		{ "--headless --stall 5:-1", "--stall needs AT:MS" },
		{ "--headless --stall 4294967296:1", "--stall needs AT:MS" },
		{ "--headless --frame-cost -1", "--frame-cost needs a number of milliseconds" },
		{ "--headless --random-seed -3", "needs a number from 0 to 4294967295" },
		{ "--headless --random-seed 4294967296", "needs a number from 0 to 4294967295" },
		{ "--headless --engine testrect --frames 5 --save-slot -2", "--save-slot needs a slot number" },
		{ "--headless --engine testrect --frames 5 -d -3", "-d needs a debug level" },
		{ "--bogus", "unknown option" },
		{ "--headless --engine testrect --frames 5 --config " + config, "Error: testrect was asked to fail" },
		{ "--headless --engine testrect --frames 5 --config " + outOfMemory, "Error: out of memory" },
		{ "--headless --engine testrect --frames 5 --config " + outOfMemoryOnAThread, "Error: out of memory" },
		{ "--headless --engine testrect --events " + host.rootDir() + "/missing.txt", "event script" },
	};
	for (const Case &c : cases) {
		RunResult r = runTavrino(host, c.args);
		EXPECT_NE(r.status, 0) << c.args.c_str();
		EXPECT_EQ(countLines(r.err), 1u) << c.args.c_str() << ": " << r.err.c_str();
		EXPECT_TRUE(r.err.contains(c.messagePart)) << c.args.c_str() << ": " << r.err.c_str();
	}
}

// A configuration file that does not read, or that names a start the run cannot make, stops the
// run before the game starts, with an error naming the file; the file is left as it was.
TEST(TavrinoProgram, AConfigurationThatCannotBeUsedIsToldAndNotRun) {
	Testing::TestHost host("testrect");
	TestRect::TestRectMetaEngine meta;
	Common::ScopedPtr<Engine> engine(host.createEngine(meta, TestRect::testRectDescription()));
	ASSERT_TRUE(engine);
	ASSERT_EQ(engine->saveGameState(0, "slot zero", false).getCode(), Common::kNoError);
	engine.reset();

	const Common::String config = host.rootDir() + "/odd.ini";
	const char binary[] = "\0\x01\xff\xfe[tes\0trect\nsave_slot=\x80\n";
	struct Case {
		const char *what;
		std::string text;  // empty: the file named below as it is
		const char *file;
		const char *messagePart;
	};
	const Case cases[] = {
		{ "binary bytes", std::string(binary, sizeof(binary) - 1), nullptr, "cannot be read" },
		{ "a key before any section", "save_slot=0\n[testrect]\n", nullptr, "cannot be read" },
		{ "a device that never ends", "", "/dev/zero", "cannot be read" },
		{ "a folder", "", "/tmp", "cannot be read" },
		{ "a word for a slot", "[testrect]\nsave_slot=first\n", nullptr, "save_slot \"first\" is not a save slot number" },
		{ "a slot past an int", "[tavrino]\nsave_slot=4294967296\n", nullptr, "save_slot \"4294967296\"" },
		{ "no slot at all", "[testrect]\nsave_slot=\n", nullptr, "save_slot \"\"" },
		{ "a word for a volume", "[testrect]\nmusic_volume=loud\n", nullptr, "music_volume \"loud\" is not a volume" },
		{ "a volume past an int", "[tavrino]\nspeech_volume=99999999999\n", nullptr, "speech_volume \"99999999999\"" },
		{ "a slot below none", "[testrect]\nsave_slot=-2\n", nullptr, "save_slot \"-2\" is not a save slot number" },
		{ "a volume past full", "[tavrino]\nmusic_volume=257\n", nullptr, "music_volume \"257\" is not a volume" },
		{ "a negative volume", "[testrect]\nsfx_volume=-1\n", nullptr, "sfx_volume \"-1\" is not a volume" },
		{ "the largest int for a volume", "[testrect]\nspeech_volume=2147483647\n", nullptr, "speech_volume \"2147483647\"" },
		{ "a word for the autosave period", "[testrect]\nautosave_period=often\n", nullptr, "autosave_period \"often\"" },
		{ "a word for the enhancements", "[tavrino]\nenhancements=all\n", nullptr, "enhancements \"all\"" },
		{ "a speed that is a word", "[testrect]\ntalkspeed=fast\n", nullptr, "talkspeed \"fast\"" },
		{ "a negative seed", "[testrect]\nrandom_seed=-3\n", nullptr, "random_seed \"-3\"" },
		{ "a seed that is a word", "[tavrino]\nrandom_seed=fixed\n", nullptr, "random_seed \"fixed\"" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		const Common::String file = c.file ? Common::String(c.file) : config;
		if (!c.file) {
			FILE *f = fopen(config.c_str(), "wb");
			ASSERT_TRUE(f);
			fwrite(c.text.data(), 1, c.text.size(), f);
			fclose(f);
		}
		RunResult r = runTavrino(host, "--headless --engine testrect --frames 5 --savepath " + host.saveDir() +
		                                   " --config " + file);
		EXPECT_NE(r.status, 0) << r.err.c_str();
		EXPECT_TRUE(r.err.contains("Error: the configuration file " + file)) << r.err.c_str();
		EXPECT_TRUE(r.err.contains(c.messagePart)) << r.err.c_str();
		if (!c.file) {
			EXPECT_EQ(c.text, std::string(Testing::readTextFile(config).c_str(), Testing::readTextFile(config).size()));
		}
	}
	// An empty file is an empty configuration, and a file of numbers as the host writes them
	// runs as well.
	for (const char *text : { "", "[tavrino]\nmusic_volume=256\ntalkspeed=60\n\n[testrect]\nsave_slot=-1\nsfx_volume=0\n"
	                              "speech_volume=255\nautosave_period=0\nenhancements=-2147483641\nrandom_seed=0x2A\n" }) {
		SCOPED_TRACE(text);
		FILE *f = fopen(config.c_str(), "wb");
		ASSERT_TRUE(f);
		fputs(text, f);
		fclose(f);
		RunResult good = runTavrino(host, "--headless --engine testrect --frames 5 --savepath " + host.saveDir() + " --config " + config);
		EXPECT_EQ(good.status, 0) << good.err.c_str();
	}
}

TEST(TavrinoProgram, AnExtraPathThatIsNoFolderIsTold) {
	Testing::TestHost host("testrect");
	// The configuration file itself stands for a file named where a folder belongs.
	const Common::String config = host.rootDir() + "/extra.ini";
	const struct {
		Common::String path;
		const char *told;  // nullptr: nothing said
	} cases[] = {
		{ config, "is not a folder" },
		{ host.rootDir() + "/gone", "does not exist" },
		{ host.rootDir(), nullptr },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.path.c_str());
		FILE *f = fopen(config.c_str(), "wb");
		ASSERT_TRUE(f);
		fprintf(f, "[testrect]\nextrapath=%s\n", c.path.c_str());
		fclose(f);
		RunResult r = runTavrino(host, "--headless --engine testrect --frames 5 --savepath " + host.saveDir() +
		                                   " --config " + config);
		EXPECT_EQ(r.status, 0) << r.err.c_str();
		if (c.told)
			EXPECT_TRUE(r.err.contains("extrapath " + c.path + " " + c.told)) << r.err.c_str();
		else
			EXPECT_FALSE(r.err.contains("extrapath")) << r.err.c_str();
	}
}

TEST(TavrinoProgram, HeadlessRunWritesTheScreenshotAfterTheClick) {
	Testing::TestHost host;
	Common::String events = host.rootDir() + "/events.txt";
	FILE *f = fopen(events.c_str(), "wb");
	ASSERT_TRUE(f);
	fputs("# one click once five frames were shown\nf5 click 100 60\n", f);
	fclose(f);
	Common::String shot = host.rootDir() + "/out.png";
	RunResult r = runTavrino(host, "--headless --engine testrect --frames 120 --events " + events + " --screenshot " + shot +
	                                   " --savepath " + host.saveDir() + " -d 1 --debugflags drawing,input");
	ASSERT_EQ(r.status, 0) << r.err.c_str();
	Backends::RGBFrame frame;
	ASSERT_TRUE(Testing::readRGBPng(shot, frame));
	ASSERT_EQ(frame.width, (int)TestRect::kScreenWidth);
	ASSERT_EQ(frame.height, (int)TestRect::kScreenHeight);
	// The same picture as the harness's frame 120.
	EXPECT_TRUE(Testing::compareToGolden(frame, "host/engines/tests/golden/testrect_frame120.png"));
	EXPECT_EQ(frame.pixel(204, 50), TestRect::kRectRGB);
	EXPECT_EQ(frame.pixel(TestRect::kStartX + 119, TestRect::kStartY), TestRect::kBackgroundRGB);
}

// A run stopped at a game time shows the frame of that time: the rectangle, one pixel further
// every 16 ms from x 10 at 0 ms, stands where the last frame at or before that time put it.
TEST(TavrinoProgram, HeadlessRunStoppedAtAGameTimeShowsThatTimesFrame) {
	Testing::TestHost host;
	const struct {
		int stopAt, x;
	} cases[] = { { 1000, TestRect::kStartX + 62 }, { 1008, TestRect::kStartX + 63 }, { 0, TestRect::kStartX } };
	for (const auto &c : cases) {
		const Common::String shot = host.rootDir() + "/stop.png";
		RunResult r = runTavrino(host, Common::String::format("--headless --engine testrect --stop-at %d --screenshot ", c.stopAt) +
		                                   shot + " --savepath " + host.saveDir());
		ASSERT_EQ(r.status, 0) << r.err.c_str();
		Backends::RGBFrame frame;
		ASSERT_TRUE(Testing::readRGBPng(shot, frame));
		EXPECT_EQ(frame.pixel(c.x, TestRect::kStartY), TestRect::kRectRGB) << "stop at " << c.stopAt;
		EXPECT_EQ(frame.pixel(c.x + TestRect::kRectSize - 1, TestRect::kStartY), TestRect::kRectRGB) << "stop at " << c.stopAt;
		EXPECT_EQ(frame.pixel(c.x + TestRect::kRectSize, TestRect::kStartY), TestRect::kBackgroundRGB) << "stop at " << c.stopAt;
		if (c.x > 0) {
			EXPECT_EQ(frame.pixel(c.x - 1, TestRect::kStartY), TestRect::kBackgroundRGB) << "stop at " << c.stopAt;
		}
	}
}

// A headless run leaves the contact sheet of its frames and the WAV of its mixed sound.
TEST(TavrinoProgram, HeadlessRunWritesTheContactSheetAndTheSound) {
	Testing::TestHost host;
	const Common::String sheet = host.rootDir() + "/sheet.png", wav = host.rootDir() + "/run.wav";
	RunResult r = runTavrino(host, "--headless --engine testrect --frames 60 --contact-sheet " + sheet +
	                                   " --contact-interval 100 --wav " + wav + " --savepath " + host.saveDir());
	ASSERT_EQ(r.status, 0) << r.err.c_str();
	Backends::RGBFrame frame;
	ASSERT_TRUE(Testing::readRGBPng(sheet, frame));
	EXPECT_GT(frame.width, 2 * 160) << "more than one picture in a row";
	bool background = false;
	for (int x = 0; x < frame.width && !background; x++)
		background = frame.pixel(x, 20) == TestRect::kBackgroundRGB;
	EXPECT_TRUE(background) << "the pictures show the game";

	const Common::String bytes = Testing::readTextFile(wav);
	ASSERT_GT(bytes.size(), 44u);
	const byte *b = (const byte *)bytes.c_str();
	EXPECT_EQ(0, memcmp(b, "RIFF", 4));
	EXPECT_EQ(0, memcmp(b + 8, "WAVEfmt ", 8));
	EXPECT_EQ(2, READ_LE_UINT16(b + 22)) << "stereo";
	EXPECT_EQ(22050u, READ_LE_UINT32(b + 24));
	EXPECT_EQ(bytes.size() - 44, READ_LE_UINT32(b + 40));
	bool sound = false;
	for (uint32 i = 44; i < bytes.size() && !sound; i++)
		sound = b[i] != 0;
	EXPECT_TRUE(sound) << "the start tone was mixed in";
}

// 64-bit FNV-1a over a frame's width and height (four bytes each, most significant first) and
// its pixels' R, G, B bytes, row by row.
uint64 frameChecksum(const Backends::RGBFrame &frame) {
	uint64 h = 0xcbf29ce484222325ull;
	Common::Array<byte> bytes;
	for (int v : { frame.width, frame.height })
		for (int shift = 24; shift >= 0; shift -= 8)
			bytes.push_back((byte)((uint32)v >> shift));
	const Common::Array<byte> rgb = frame.toRGB24();
	for (byte b : rgb)
		bytes.push_back(b);
	for (byte b : bytes) {
		h ^= b;
		h *= 0x100000001b3ull;
	}
	return h;
}

// --frame-log writes a line for every frame presented, "<frame> <ms> <checksum>": the
// rectangle's game presents a frame every 16 ms from 0 ms, each with the rectangle a pixel further, and the
// checksum of the last one is that of the screenshot of the same frame. The builds of every
// machine compare their runs with these lines.
TEST(TavrinoProgram, HeadlessRunLogsEveryFrame) {
	Testing::TestHost host;
	const Common::String log = host.rootDir() + "/frames.txt", shot = host.rootDir() + "/last.png";
	RunResult r = runTavrino(host, "--headless --engine testrect --frames 30 --frame-log " + log + " --screenshot " + shot +
	                                   " --savepath " + host.saveDir());
	ASSERT_EQ(r.status, 0) << r.err.c_str();
	Backends::RGBFrame frame;
	ASSERT_TRUE(Testing::readRGBPng(shot, frame));
	const Common::String text = Testing::readTextFile(log);
	ASSERT_EQ(countLines(text), 30u) << text.c_str();
	Common::Array<unsigned long long> sums;
	const char *p = text.c_str();
	for (uint32 n = 1; n <= 30; n++) {
		unsigned frameNo = 0, ms = 0;
		unsigned long long sum = 0;
		int used = 0;
		ASSERT_EQ(3, sscanf(p, "%u %u %16llx\n%n", &frameNo, &ms, &sum, &used)) << p;
		EXPECT_EQ(n, frameNo);
		EXPECT_EQ(16 * (n - 1), ms);
		for (unsigned long long earlier : sums)
			EXPECT_NE(earlier, sum) << "frame " << n << " shows the rectangle where an earlier one did";
		sums.push_back(sum);
		p += used;
	}
	EXPECT_EQ(frameChecksum(frame), (uint64)sums.back());
}

// --print-end tells where the run's clock and frames ended: the rectangle's game presents a
// frame every 16 ms, so a run stopped after 30 frames ends at 480 ms, and one stopped once its
// clock passes 1000 ms ends on the frame after it, the 63rd. Without the option nothing is told.
TEST(TavrinoProgram, HeadlessRunTellsWhereItEnded) {
	Testing::TestHost host;
	const struct {
		const char *args, *told;
	} cases[] = {
		{ "--frames 30 --print-end", "End: 480 ms, 30 frames\n" },
		{ "--stop-at 1000 --print-end", "End: 1008 ms, 63 frames\n" },
		{ "--frames 30", "" },
		// A stall leaves the play as it was and adds its length to the clock; a frame's cost
		// stretches every frame.
		{ "--stop-at 1000 --stall 200:5000 --print-end", "End: 6008 ms, 63 frames\n" },
		{ "--frames 30 --frame-cost 16 --print-end", "End: 960 ms, 30 frames\n" },
	};
	for (const auto &c : cases) {
		RunResult r = runTavrino(host, Common::String("--headless --engine testrect ") + c.args + " --savepath " + host.saveDir());
		ASSERT_EQ(r.status, 0) << r.err.c_str();
		EXPECT_STREQ(c.told, r.out.c_str()) << c.args;
	}
}

// A named pipe given as the configuration or the event script is read from the writer that opens
// it after the program has started, and is left as it is.
TEST(TavrinoProgram, APipeGivenForAFileIsReadFromItsWriter) {
	Testing::TestHost host;
	const Common::String pipePath = host.rootDir() + "/pipe";
	ASSERT_EQ(0, mkfifo(pipePath.c_str(), 0644));
	const struct {
		const char *option, *text, *frames;
	} cases[] = {
		{ "--config", "[tavrino]\nmusic_volume=70\n", "5" },
		// Only the script's quit ends the run before its frames.
		{ "--events", "100 quit\n", "100000000" },
	};
	for (const auto &c : cases) {
		Testing::PipeWriter writer(pipePath, c.text);
		RunResult r = runTavrino(host, Common::String("--headless --engine testrect --frames ") + c.frames +
		                                   " --savepath " + host.saveDir() + " " + c.option + " " + pipePath);
		EXPECT_TRUE(writer.finish()) << c.option << ": the pipe was never opened to be read";
		EXPECT_EQ(r.status, 0) << c.option << ": " << r.err.c_str();
		struct stat st;
		ASSERT_EQ(0, stat(pipePath.c_str(), &st));
		EXPECT_TRUE(S_ISFIFO(st.st_mode)) << c.option;
	}
}

// Reads a named pipe from before the program opens it to after the program has ended, so the
// program never waits for its reader; the bytes read are kept.
class PipeReader {
public:
	explicit PipeReader(const Common::String &path) : _fd(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) {
		_thread = std::thread([this] {
			char buf[4096];
			for (;;) {
				const bool ended = _ended;
				const ssize_t n = read(_fd, buf, sizeof(buf));
				if (n > 0)
					_bytes.append(buf, (size_t)n);
				else if (ended && (n == 0 || errno != EAGAIN))
					return;
				else
					usleep(1000);
			}
		});
	}
	// Called once the program has ended: what is left in the pipe is read, then the reading ends.
	std::string finish() {
		_ended = true;
		_thread.join();
		close(_fd);
		return _bytes;
	}
	bool ok() const { return _fd >= 0; }

private:
	int _fd;
	std::atomic<bool> _ended{ false };
	std::string _bytes;
	std::thread _thread;
};

// A WAV of a stream: the header's sizes are the largest a WAV gives, 0xFFFFFFFF for the whole
// (the 36 bytes of the header after the size, then the sound), as readers of a stream take a
// sound whose end is not known; the sound follows, as long as the run.
void expectStreamedWav(const std::string &bytes, uint32 frames, const char *what) {
	ASSERT_GT(bytes.size(), 44u) << what;
	const byte *b = (const byte *)bytes.data();
	EXPECT_EQ(0, memcmp(b, "RIFF", 4)) << what;
	EXPECT_EQ(0xFFFFFFFFu, READ_LE_UINT32(b + 4)) << what;
	EXPECT_EQ(0, memcmp(b + 8, "WAVEfmt ", 8)) << what;
	EXPECT_EQ(0, memcmp(b + 36, "data", 4)) << what;
	EXPECT_EQ(0xFFFFFFFFu - 36, READ_LE_UINT32(b + 40)) << what;
	// 16 ms a frame, 22050 stereo frames of four bytes a second.
	EXPECT_NEAR((double)(bytes.size() - 44), frames * 16 * 22050.0 * 4 / 1000, 22050 * 4 / 10) << what;
}

// The files a run writes may be named pipes, as the files it reads may be: each is written as a
// stream to the program that reads it (here one that reads from before the run), nothing gone
// back to, and the run ends well. The sound has the header of a stream there, also when given
// as the standard output and piped on.
TEST(TavrinoProgram, AFileWrittenToAPipeGoesToItsReader) {
	Testing::TestHost host;
	const Common::String pipePath = host.rootDir() + "/pipe", copy = host.rootDir() + "/copy";
	ASSERT_EQ(0, mkfifo(pipePath.c_str(), 0644));
	const char *const options[] = { "--wav", "--frame-log", "--screenshot", "--contact-sheet" };
	for (const char *option : options) {
		PipeReader reader(pipePath);
		ASSERT_TRUE(reader.ok());
		RunResult r = runTavrino(host, Common::String("--headless --engine testrect --frames 30 --savepath ") +
		                                   host.saveDir() + " " + option + " " + pipePath);
		const std::string bytes = reader.finish();
		EXPECT_EQ(r.status, 0) << option << ": " << r.err.c_str();
		EXPECT_TRUE(r.err.empty()) << option << ": " << r.err.c_str();
		struct stat st;
		ASSERT_EQ(0, stat(pipePath.c_str(), &st));
		EXPECT_TRUE(S_ISFIFO(st.st_mode)) << option;
		if (!strcmp(option, "--wav")) {
			expectStreamedWav(bytes, 30, option);
		} else if (!strcmp(option, "--frame-log")) {
			EXPECT_EQ(30u, countLines(Common::String(bytes.c_str()))) << bytes;
		} else {
			ASSERT_TRUE(Testing::writeFile(copy, (const void *)bytes.data(), bytes.size()));
			Backends::RGBFrame frame;
			EXPECT_TRUE(Testing::readRGBPng(copy, frame)) << option;
		}
	}

	// The standard output piped to another program; the run's status is kept beside it.
	const Common::String wav = host.rootDir() + "/piped.wav", status = host.rootDir() + "/status.txt";
	const Common::String cmd = "(" + tavrinoCommand(host) +
	                           " --headless --engine testrect --frames 30 --savepath " + host.saveDir() +
	                           " --wav /dev/stdout 2>" + host.rootDir() + "/stderr.txt; echo $? >" + status + ") | cat >" + wav;
	ASSERT_EQ(0, system(cmd.c_str()));
	EXPECT_STREQ("0\n", Testing::readTextFile(status).c_str()) << Testing::readTextFile(host.rootDir() + "/stderr.txt").c_str();
	const Common::String piped = Testing::readTextFile(wav);
	expectStreamedWav(std::string(piped.c_str(), piped.size()), 30, "--wav /dev/stdout");
}

// What the program prints that cannot be written (a full disk, a closed output) fails the run,
// with an error saying so and why, whether the write failed at the end or earlier in the run
// (the end's line is put out as soon as it is printed).
TEST(TavrinoProgram, OutputThatCannotBeWrittenFailsTheRun) {
	Testing::TestHost host;
	ASSERT_TRUE(host.writeGameFile("TestRect.Dat", "data"));
	const Common::String errFile = host.rootDir() + "/stderr.txt";
	const Common::String runs[] = {
		"--detect " + host.gameDir(),
		"--list-engines",
		"--version",
		"--headless --engine testrect --frames 3 --print-end --savepath " + host.saveDir(),
	};
	for (const Common::String &args : runs) {
		const struct {
			const char *output;
			int why;
		} outputs[] = { { ">/dev/full", ENOSPC }, { ">&-", EBADF } };
		for (const auto &o : outputs) {
			const Common::String cmd =
			    tavrinoCommand(host) + " " + args + " " + o.output + " 2>" + errFile;
			const int raw = system(cmd.c_str());
			EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 1) << args.c_str() << " " << o.output;
			const Common::String told = Common::String("the output could not be written (standard output: ") + strerror(o.why) + ")";
			EXPECT_TRUE(Testing::readTextFile(errFile).contains(told))
			    << args.c_str() << " " << o.output << ": " << Testing::readTextFile(errFile).c_str();
		}
	}
}

// A file the run writes that the system refuses (a full disc, a folder that is not there) fails
// the run with a message naming the file and the system's reason.
TEST(TavrinoProgram, AnOutputFileThatCannotBeWrittenIsToldWithItsReason) {
	Testing::TestHost host;
	ASSERT_TRUE(host.writeGameFile("TestRect.Dat", "data"));
	const Common::String missing = host.rootDir() + "/no such folder/out";
	const struct {
		const char *option;
		const char *told;
		Common::String file;
		int why;
	} cases[] = {
		{ "--wav", "the sound file", "/dev/full", ENOSPC },
		{ "--wav", "the sound file", missing, ENOENT },
		{ "--frame-log", "the frame log", "/dev/full", ENOSPC },
		{ "--frame-log", "the frame log", missing, ENOENT },
		{ "--screenshot", "the screenshot", "/dev/full", ENOSPC },
		{ "--contact-sheet", "the contact sheet", "/dev/full", ENOSPC },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << c.option << " " << c.file.c_str());
		RunResult run = runTavrino(host, "--headless --engine testrect --frames 3 --savepath " + host.saveDir() + " " +
		                                     c.option + " '" + c.file + "'");
		EXPECT_EQ(run.status, 1) << run.err.c_str();
		const Common::String told = Common::String("cannot write ") + c.told + " " + c.file + " (" + strerror(c.why) + ")";
		EXPECT_TRUE(run.err.contains(told)) << run.err.c_str();
	}
}

TEST(TavrinoProgram, DetectsAndRunsTheGameOfAFolder) {
	Testing::TestHost host;
	ASSERT_TRUE(host.writeGameFile("TestRect.Dat", "data"));
	RunResult detect = runTavrino(host, "--detect " + host.gameDir());
	EXPECT_EQ(detect.status, 0) << detect.err.c_str();
	EXPECT_TRUE(detect.out.contains("testrect:testrect Test Rectangle")) << detect.out.c_str();
	RunResult run = runTavrino(host, "--headless --path " + host.gameDir() + " --frames 3");
	EXPECT_EQ(run.status, 0) << run.err.c_str();
}

// A folder as a player may hold it: copied from a disc (names ending in ";1" or a dot), the
// game's data folder or the folder holding the game's given for the game's, a file of an edition
// the table does not know. It runs as from a clean folder, or the message says where the game is
// and names the file that kept it from being found.
TEST(TavrinoProgram, OddGameFoldersRunOrTellWhatWasFoundWhere) {
	const struct {
		const char *what;
		const char *file;  // written with "data" in it, under the game folder
		const char *given;  // the folder given, under the game folder
		int status;
		const char *told;  // in the error; "@" stands for the game folder's real path
	} cases[] = {
		{ "a disc copy's version suffix", "TESTRECT.DAT;1", "", 0, "" },
		{ "a disc copy's version suffix, in the disc's folder", "Disc/TESTRECT.AMG;1", "Disc", 0, "" },
		{ "a dot left at the end", "testrect.dat.", "", 0, "" },
		{ "the game in a folder inside", "Game/TestRect.Dat", "", 1, "a game is found in @/Game (give --path @/Game)" },
		{ "the game's own data folder", "Sub/Data/nothing.txt", "Sub/Data", 1, "" },
		{ "an edition the table does not know", "testrect.box", "", 1,
		  "testrect.box of Test Rectangle matches none of its known editions by size or checksum" },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		Testing::TestHost host;
		ASSERT_TRUE(host.writeGameFile(c.file, "data!"));
		if (Common::String(c.given) == "Sub/Data") {
			ASSERT_TRUE(host.writeGameFile("Sub/testrect.dat", "data"));
		}
		const Common::String root = Common::realNativePath(host.gameDir().c_str());
		const Common::String given = root + (*c.given ? "/" : "") + c.given;
		RunResult run = runTavrino(host, "--headless --path " + given + " --frames 3");
		EXPECT_EQ(run.status, c.status) << run.err.c_str();
		Common::String told = c.told;
		if (Common::String(c.given) == "Sub/Data")
			told = given + " lies in the folder of a game, " + root + "/Sub (give --path " + root + "/Sub)";
		for (uint32 at = told.find('@'); at != Common::String::npos; at = told.find('@'))
			told = told.substr(0, at) + root + told.substr(at + 1);
		EXPECT_TRUE(run.err.contains(told)) << run.err.c_str();
	}
	// The unknown edition runs when the engine is named.
	Testing::TestHost host;
	ASSERT_TRUE(host.writeGameFile("testrect.box", "data!"));
	RunResult run = runTavrino(host, "--headless --engine testrect --path " + host.gameDir() + " --frames 3");
	EXPECT_EQ(run.status, 0) << run.err.c_str();
}

// A game folder the player may not read is told so where no game is found, with the system's
// reason, not only as a folder without a game. The superuser reads every folder: the program
// runs as another user then.
TEST(TavrinoProgram, AGameFolderThatCannotBeReadIsToldSo) {
	Common::String as;
	if (geteuid() == 0) {
		if (system("command -v setpriv >/dev/null 2>&1") != 0)
			GTEST_SKIP() << "no setpriv to run the program as another user";
		// env: the program's own settings folders are set before it, as for every run here.
		as = "setpriv --reuid=65534 --regid=65534 --clear-groups env ";
	}
	Testing::TestHost host;
	ASSERT_EQ(0, chmod(host.rootDir().c_str(), 0755));
	ASSERT_TRUE(host.writeGameFile("testrect.dat", "data"));
	ASSERT_EQ(0, chmod(host.gameDir().c_str(), 0));
	const RunResult r = runTavrino(host, "--detect " + host.gameDir(), as);
	chmod(host.gameDir().c_str(), 0755);
	EXPECT_EQ(r.status, 1);
	EXPECT_TRUE(r.err.contains("the folder " + host.gameDir() + " (" + strerror(EACCES) + ") cannot be read")) << r.err.c_str();
}

// Two editions of one title in one folder: the list tells them apart by platform and language
// and numbers them, and --game runs the one the player picks (the first without it).
TEST(TavrinoProgram, EditionsInOneFolderAreToldApartAndEachCanBeRun) {
	Testing::TestHost host;
	ASSERT_TRUE(host.writeGameFile("TestRect.Dat", "data"));
	ASSERT_TRUE(host.writeGameFile("TestRect.amg", "data"));
	RunResult detect = runTavrino(host, "--detect " + host.gameDir());
	ASSERT_EQ(detect.status, 0) << detect.err.c_str();
	EXPECT_STREQ(detect.out.c_str(), "1 testrect:testrect Test Rectangle\n2 testrect:testrect Test Rectangle [Amiga, English]\n");
	const struct {
		const char *args;
		int status;
		bool amiga;
		const char *error;
	} cases[] = {
		{ "", 0, false, "" },
		{ "--game 1", 0, false, "" },
		{ "--game 2", 0, true, "" },
		{ "--game 3", 1, false, "--game 3: 2 games found in" },
		{ "--game 0", 1, false, "--game needs the number" },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.args);
		RunResult run = runTavrino(host, "--headless -d 1 --path " + host.gameDir() + " --frames 3 " + c.args);
		EXPECT_EQ(run.status, c.status) << run.err.c_str();
		EXPECT_EQ(run.out.contains("the Amiga edition") || run.err.contains("the Amiga edition"), c.amiga);
		EXPECT_TRUE(run.err.contains(c.error)) << run.err.c_str();
	}
}

TEST(TavrinoProgram, SaveSlotIsLoadedFromTheSavePathAtStart) {
	Testing::TestHost host("testrect");
	TestRect::TestRectMetaEngine meta;
	Common::ScopedPtr<Engine> engine(host.createEngine(meta, TestRect::testRectDescription()));
	ASSERT_TRUE(engine);
	static_cast<TestRect::TestRectEngine *>(engine.get())->setPosition(150, 20);
	ASSERT_EQ(engine->saveGameState(3, "top right", false).getCode(), Common::kNoError);
	engine.reset();

	Common::String shot = host.rootDir() + "/loaded.png";
	RunResult r = runTavrino(host, "--headless --engine testrect --frames 1 --save-slot 3 --savepath " + host.saveDir() +
	                                   " --screenshot " + shot);
	ASSERT_EQ(r.status, 0) << r.err.c_str();
	Backends::RGBFrame frame;
	ASSERT_TRUE(Testing::readRGBPng(shot, frame));
	EXPECT_EQ(frame.pixel(150, 20), TestRect::kRectRGB);
	EXPECT_EQ(frame.pixel(TestRect::kStartX, TestRect::kStartY), TestRect::kBackgroundRGB);

	// A slot without a file: the engine's start-up fails with the reading error.
	RunResult missing = runTavrino(host, "--headless --engine testrect --frames 1 --save-slot 4 --savepath " + host.saveDir());
	EXPECT_NE(missing.status, 0);
	EXPECT_EQ(countLines(missing.err), 1u) << missing.err.c_str();
}

// A save that reaches the file-size limit the player's shell set (ulimit -f) fails as one to a
// full disk does: the run goes on and is told of it, the slot's earlier save is kept whole and
// no partial file is left in the folder. Without the limit the same menu save is made.
TEST(TavrinoProgram, ASaveCutShortByTheFileSizeLimitIsToldAndKeepsTheOldSave) {
	Testing::TestHost host("testrect");
	TestRect::TestRectMetaEngine meta;
	Common::ScopedPtr<Engine> engine(host.createEngine(meta, TestRect::testRectDescription()));
	ASSERT_TRUE(engine);
	ASSERT_EQ(engine->saveGameState(1, "kept", false).getCode(), Common::kNoError);
	engine.reset();
	const Common::String saved = host.saveDir() + "/testrect.001";
	const Common::String before = Testing::readTextFile(saved);
	ASSERT_FALSE(before.empty());

	// The menu's Save over slot 1 (Home, then Down from the autosave slot), named "new".
	const Common::String events = host.rootDir() + "/save.events";
	FILE *f = fopen(events.c_str(), "wb");
	ASSERT_TRUE(f);
	fputs("2 key ctrl+286\n2 dialog press GlobalMenu.Save\n2 dialog key 278\n2 dialog key 274\n"
	      "2 dialog key 8\n2 dialog key 8\n2 dialog key 8\n2 dialog key 8\n2 dialog type new\n2 dialog key 13\n", f);
	fclose(f);
	const Common::String args = "--headless --engine testrect --frames 5 --events " + events + " --savepath " + host.saveDir();
	// Two kilobytes of file at most (the limit counts in blocks of 512 or 1024 bytes): less than
	// the save with its thumbnail, more than the messages the run writes.
	const Common::String outFile = host.rootDir() + "/stdout.txt", errFile = host.rootDir() + "/stderr.txt";
	const Common::String cmd = "sh -c 'ulimit -f 4 && exec env " + tavrinoCommand(host) +
	                           " " + args + " >" + outFile + " 2>" + errFile + "'";
	const int raw = system(cmd.c_str());
	const Common::String err = Testing::readTextFile(errFile);
	ASSERT_TRUE(WIFEXITED(raw)) << "ended by signal " << (WIFSIGNALED(raw) ? WTERMSIG(raw) : 0) << ": " << err.c_str();
	EXPECT_EQ(WEXITSTATUS(raw), 0) << err.c_str();
	EXPECT_TRUE(err.contains("cannot write testrect.001")) << err.c_str();
	EXPECT_TRUE(Testing::readTextFile(saved) == before) << "the earlier save in the slot was changed";
	EXPECT_EQ(0, system(("ls -A " + host.saveDir() + " >" + host.rootDir() + "/listing.txt").c_str()));
	EXPECT_STREQ("testrect.001\n", Testing::readTextFile(host.rootDir() + "/listing.txt").c_str());

	RunResult free = runTavrino(host, args);
	EXPECT_EQ(free.status, 0) << free.err.c_str();
	EXPECT_FALSE(Testing::readTextFile(saved) == before) << "the menu's save was not made";
	EXPECT_TRUE(Testing::readTextFile(saved).contains("new"));
}

} // End of anonymous namespace
