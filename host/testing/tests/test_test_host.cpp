// The test host's own set-up of the system it installs.

#include <gtest/gtest.h>

#include "backends/headless/headless-system.h"
#include "common/ptr.h"
#include "common/savefile.h"
#include "common/system.h"
#include "testing/testing.h"

#include <dirent.h>

namespace {

// Every entry of a folder but "." and "..", temporary files included.
int folderEntries(const Common::String &path) {
	int n = 0;
	if (DIR *d = opendir(path.c_str())) {
		while (const dirent *e = readdir(d))
			n += Common::String(e->d_name) != "." && Common::String(e->d_name) != "..";
		closedir(d);
	}
	return n;
}

TEST(TestHost, SavesInItsThrownAwayFolderSkipOnlyTheDiskSync) {
	{
		Testing::TestHost host;
		Common::DefaultSaveFileManager *saves = dynamic_cast<Common::DefaultSaveFileManager *>(g_system->getSavefileManager());
		ASSERT_NE(nullptr, saves);
		EXPECT_FALSE(saves->syncsWrites());
		EXPECT_EQ(host.saveDir(), saves->getSavePath());
		// A save still replaces the old file whole, through a temporary file that is gone after.
		for (const char *text : {"first", "second save"}) {
			Common::ScopedPtr<Common::OutSaveFile> out(saves->openForSaving("slot.001"));
			ASSERT_TRUE(out);
			out->writeString(text);
			out->finalize();
			EXPECT_FALSE(out->err());
			Common::ScopedPtr<Common::InSaveFile> in(saves->openForLoading("slot.001"));
			ASSERT_TRUE(in);
			EXPECT_EQ(Common::String(text), in->readString('\0', (uint32)in->size()));
			EXPECT_EQ(1, folderEntries(host.saveDir()));
		}
	}
	// The systems that real runs make keep it.
	Common::ScopedPtr<Backends::HeadlessSystem> real(new Backends::HeadlessSystem("/tmp/tavrino-unused-saves"));
	Common::DefaultSaveFileManager *saves = dynamic_cast<Common::DefaultSaveFileManager *>(real->getSavefileManager());
	ASSERT_NE(nullptr, saves);
	EXPECT_TRUE(saves->syncsWrites());
}

} // End of anonymous namespace
