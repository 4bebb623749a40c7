#include "game/klinkum.h"

#include <gtest/gtest.h>

TEST(TitleLogo, SixHalfBlockLinesOf59) {
  std::vector<std::string> logo = TitleLogo();
  ASSERT_EQ(logo.size(), 6u);
  for (const std::string& line : logo) {
    SCOPED_TRACE(line);
    EXPECT_EQ(line.size(), 59u);
    EXPECT_EQ(line.find_first_not_of(" \xDC\xDD\xDE\xDF"), std::string::npos);
  }
}

TEST(InstructionsBox, TwentyLinesThatStartInOneColumn) {
  std::vector<std::string> box = InstructionsBox();
  ASSERT_EQ(box.size(), 20u);
  for (size_t i = 0; i < box.size(); i++) {
    SCOPED_TRACE(i + 1);
    EXPECT_EQ(box[i].size(), i < 9 ? 75u : 74u);
  }
  EXPECT_EQ(box[0], " \xC9" + std::string(72, '\xCD') + "\xBB");
  EXPECT_EQ(box[19], "\xC8" + std::string(72, '\xCD') + "\xBC");
  EXPECT_EQ(box[1].substr(2, 59), std::string(13, ' ') + "===(  New Player Instructions For Klinkum )===");
  EXPECT_EQ(box[3], " \xBA  The Object Of The Klinkum Game Is To Throw The Washer With Just" +
                        std::string(7, ' ') + "\xBA");
  EXPECT_EQ(box[17].substr(0, 51), "\xBA  Month.  Good Luck And Enjoy The Game Of Klinkum!");
  EXPECT_EQ(box[18], "\xBA" + std::string(72, ' ') + "\xBA");
}
