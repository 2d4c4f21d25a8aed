// The start screen tells the player when the stored settings are not being saved, and only then.
#include "SessionFixture.h"
#include "platform/store/SqliteStore.h"

namespace gw::testing {
namespace {

TEST_F(SessionTest, StartScreenSaysWhenSettingsAreNotBeingSaved) {
  Launch();
  EXPECT_TRUE(Shown("btnStart"));
  EXPECT_FALSE(Shown("SavingNotice"));
  Log::SetQuiet(true);
  // A kernel folder takes no files, root or not: the store falls back to memory.
  Launch(SystemLanguage::English, [this] { world->engine().SetStore(SqliteStore::Open("/proc/self/gw-settings.db")); });
  EXPECT_EQ(TextOf("SavingNotice"), "settings are not being saved");
  Launch(SystemLanguage::Chinese, [this] { world->engine().SetStore(SqliteStore::Open("/proc/self/gw-settings.db")); });
  Log::SetQuiet(false);
  EXPECT_EQ(TextOf("SavingNotice"), "设置无法保存");
}

}  // namespace
}  // namespace gw::testing
