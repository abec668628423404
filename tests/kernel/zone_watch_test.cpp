// The zone watch: which file the C library takes the zone from, and every way tools change it (a
// file renamed over it, one written in place, a link pointed elsewhere) seen at once.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "kernel/zone_watch.h"

namespace {

namespace fs = std::filesystem;

class TzGuard {
  public:
    explicit TzGuard(const char* tz) {
        if (const char* old = std::getenv("TZ")) had = true, saved = old;
        if (tz)
            setenv("TZ", tz, 1);
        else
            unsetenv("TZ");
    }
    ~TzGuard() {
        if (had)
            setenv("TZ", saved.c_str(), 1);
        else
            unsetenv("TZ");
        zone_watch::Start();
    }

  private:
    bool had = false;
    std::string saved;
};

struct Named {
    const char* tz; // nullptr: unset
    const char* file;
};

TEST(ZoneWatch, TheFileTheCLibraryReads) {
    const Named cases[] = {
        {nullptr, "/etc/localtime"},
        {":/some/where/zone", "/some/where/zone"},
        {"/some/where/zone", "/some/where/zone"},
        {":Europe/Berlin", "/usr/share/zoneinfo/Europe/Berlin"},
        {"Asia/Tokyo", "/usr/share/zoneinfo/Asia/Tokyo"},
        {"JST-9", ""}, // a rule: nothing to watch
        {"", ""},      // UTC
    };
    for (const Named& c : cases) {
        TzGuard tz(c.tz);
        EXPECT_EQ(zone_watch::ZoneFile(), c.file) << (c.tz ? c.tz : "(unset)");
    }
}

TEST(ZoneWatch, NothingIsWatchedForARule) {
    TzGuard tz("JST-9");
    zone_watch::Start();
    EXPECT_EQ(zone_watch::Fd(), -1);
    EXPECT_FALSE(zone_watch::TakeChanges());
}

class ZoneWatchChanges : public ::testing::Test {
  protected:
    void SetUp() override {
        char name[] = "/tmp/mirevo-zonewatch-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir = name;
        fs::copy_file("/usr/share/zoneinfo/Europe/Berlin", dir + "/berlin");
        fs::copy_file("/usr/share/zoneinfo/Pacific/Honolulu", dir + "/honolulu");
    }
    void TearDown() override { fs::remove_all(dir); }
    // Watches TZ=":PATH" and says whether `change` is seen, and that nothing else is.
    void ExpectSeen(const std::string& path, const std::function<void()>& change) {
        TzGuard tz((":" + path).c_str());
        zone_watch::Start();
        ASSERT_GE(zone_watch::Fd(), 0);
        std::ofstream(dir + "/unrelated") << "x"; // a neighbour's change is not the zone's
        EXPECT_FALSE(zone_watch::TakeChanges());
        change();
        EXPECT_TRUE(zone_watch::TakeChanges());
        EXPECT_FALSE(zone_watch::TakeChanges()) << "once";
    }
    std::string dir;
};

TEST_F(ZoneWatchChanges, AFileRenamedOverTheZone) {
    fs::copy_file(dir + "/berlin", dir + "/zone");
    ExpectSeen(dir + "/zone", [&] {
        fs::copy_file(dir + "/honolulu", dir + "/zone.new");
        fs::rename(dir + "/zone.new", dir + "/zone");
    });
}

TEST_F(ZoneWatchChanges, TheZoneWrittenInPlace) {
    fs::copy_file(dir + "/berlin", dir + "/zone");
    ExpectSeen(dir + "/zone", [&] {
        fs::copy_file(dir + "/honolulu", dir + "/zone", fs::copy_options::overwrite_existing);
    });
}

TEST_F(ZoneWatchChanges, ALinkPointedElsewhereAndThenItsTargetRewritten) {
    fs::create_directory(dir + "/etc");
    fs::create_symlink(dir + "/berlin", dir + "/etc/localtime");
    ExpectSeen(dir + "/etc/localtime", [&] {
        fs::create_symlink(dir + "/honolulu", dir + "/etc/localtime.new");
        fs::rename(dir + "/etc/localtime.new", dir + "/etc/localtime");
    });
    // Watched again where the link leads now.
    TzGuard tz((":" + dir + "/etc/localtime").c_str());
    zone_watch::Start();
    fs::copy_file(dir + "/berlin", dir + "/honolulu", fs::copy_options::overwrite_existing);
    EXPECT_TRUE(zone_watch::TakeChanges()) << "the file the link leads to";
}

} // namespace
