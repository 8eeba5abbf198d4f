/*
 * Checks how the configured background picture is found, loaded and composed. The tests put a name
 * into gConfigFile and call loadBackgroundImage, which answers 0 for a loaded picture and 1 for
 * none. They then compare gBackgroundLoaded, gBackgroundImage and the log with that answer.
 * Composing comes after a successful load and uses the loaded picture up. All of this state is
 * global, so the fixture resets it before each test and frees the image afterwards.
 */
#include "view/background_picture.h"

#include <direct.h>
#include <gtest/gtest.h>

#include <string>

#include "settings/config_keywords.h"
#include "tests/settings/config_testing.h"
#include "tests/view/image_fixtures.h"

namespace {

class BackgroundPictureTest : public ::testing::Test {
protected:
  void SetUp() override {
    resetConfiguration();
    gBackgroundLoaded = 0;
  }
  void TearDown() override {
    setBackgroundPicture(nullptr, 0, 0);
    freeBackgroundImage();
    // The setting is a bare pointer, often into a string local to the test, which is gone by now.
    gConfigFile.backgroundPicture = nullptr;
  }
  // A 4 x 2 picture file in the test folder.
  std::string writePicture(const char *name) {
    std::string path = testTempPath(name);
    FILE *file = fopen(path.c_str(), "wb");
    std::string data = makeJpeg(4, 2, 3, [](int, int, int) { return (uint8_t)90; });
    fwrite(data.data(), 1, data.size(), file);
    fclose(file);
    return path;
  }
};

}  // namespace

TEST_F(BackgroundPictureTest, NoNameLoadsNothing) {
  EXPECT_EQ(1, loadBackgroundImage());
  // An empty name counts as no name, and neither is worth a log line.
  gConfigFile.backgroundPicture = "";
  EXPECT_EQ(1, loadBackgroundImage());
  EXPECT_FALSE(logHas("background"));
}

TEST_F(BackgroundPictureTest, PlainNameIsSearchedInCurrentFolderAndPath) {
  std::string path = writePicture("tw-back.jpg");
  gConfigFile.backgroundPicture = "tw-back-missing.jpg";
  EXPECT_EQ(1, loadBackgroundImage());
  EXPECT_TRUE(logHas("background image not found in path:"));
  EXPECT_TRUE(logHas("tw-back-missing.jpg"));

  char previous[MAX_PATH];
  ASSERT_NE(nullptr, _getcwd(previous, sizeof previous));
  ASSERT_EQ(0, _chdir(testTempPath("").c_str()));
  gConfigFile.backgroundPicture = "tw-back.jpg";
  int status = loadBackgroundImage();
  // The old folder is set again before the result is checked, so a failed check cannot leave later
  // tests in the wrong one.
  _chdir(previous);
  EXPECT_EQ(0, status);
  EXPECT_EQ(1, gBackgroundLoaded);
  EXPECT_TRUE(logHas("background loaded, 4 x 2:"));
  EXPECT_EQ(4, gBackgroundImage.pictureWidth);
  EXPECT_EQ(2, gBackgroundImage.pictureHeight);
}

TEST_F(BackgroundPictureTest, PathWithBackslashIsTakenAsItIs) {
  std::string path = writePicture("tw-back-full.jpg");
  gConfigFile.backgroundPicture = path.c_str();
  EXPECT_EQ(0, loadBackgroundImage());
  EXPECT_TRUE(logHas(path.c_str()));
  // A path is not searched: a missing one fails to load instead of being looked for.
  std::string elsewhere = path + "-absent\\tw-back-full.jpg";
  gConfigFile.backgroundPicture = elsewhere.c_str();
  EXPECT_EQ(1, loadBackgroundImage());
  // The load before this one succeeded, so a failed load must also clear the flag.
  EXPECT_EQ(0, gBackgroundLoaded);
  EXPECT_TRUE(logHas("error: failed to load background:"));
  EXPECT_TRUE(logHas("use standard .jpg files only."));
  EXPECT_FALSE(logHas("not found in path"));
}

TEST_F(BackgroundPictureTest, UndecodableFileFails) {
  std::string path = testTempPath("tw-back-broken.jpg");
  writeTextFile(path, "not a picture at all");
  gConfigFile.backgroundPicture = path.c_str();
  EXPECT_EQ(1, loadBackgroundImage());
  EXPECT_EQ(0, gBackgroundLoaded);
  EXPECT_EQ(nullptr, gBackgroundImage.picture);
}

TEST_F(BackgroundPictureTest, CompositionTakesTheConfiguredOptions) {
  gConfigFile.backFlip = 1;
  gConfigFile.backRepeat = 0;
  gConfigFile.backRepeatMirrored = 1;
  // The paleness comes from this global, not from gConfigFile like the other three.
  gBackPale = 7;
  BackgroundOptions options = backgroundOptions();
  EXPECT_EQ(1, options.flip);
  EXPECT_EQ(0, options.repeat);
  EXPECT_EQ(1, options.reflect);
  EXPECT_EQ(7, options.pale);
  gBackPale = 5;

  std::string path = writePicture("tw-back-compose.jpg");
  gConfigFile.backgroundPicture = path.c_str();
  ASSERT_EQ(0, loadBackgroundImage());
  // Composing turns the loaded picture into the finished background: ready is set, while the
  // loaded flag and the source picture are cleared.
  createConfiguredBackground();
  EXPECT_EQ(1, gBackgroundImage.ready);
  EXPECT_EQ(0, gBackgroundLoaded);
  EXPECT_EQ(nullptr, gBackgroundImage.picture);
}
