#include "support/message_table.hpp"

#include <gtest/gtest.h>

#include <string>

namespace setup {
namespace {

class MessageTable : public ::testing::Test {
 protected:
  void TearDown() override { ResetMessages(); }
};

TEST_F(MessageTable, DefaultsWordForWord) {
  EXPECT_EQ(Msg(1), "Please install the common controls update from Microsoft before attempting to install this product.");
  EXPECT_EQ(Msg(5), "Runtime error in install: ");
  EXPECT_EQ(Msg(8), "KB");
  EXPECT_EQ(Msg(20), "Runtime error in setup script:");
  EXPECT_EQ(Msg(23), "Corvane Wizard");
  EXPECT_EQ(Msg(24), "Corvane\x99 is preparing the Corvane\x99 Installation Wizard which will install this "
                     "application. Please wait.");
  EXPECT_EQ(Msg(27), " Proxy Information (optional) ");
  EXPECT_EQ(Msg(42), "Proxy Pass&word:");
  EXPECT_EQ(Msg(54), "A previously executed setup still has pending operations on the system. Please restart "
                     "your computer before attempting to install this product.");
  EXPECT_EQ(Msg(0), "");
  EXPECT_EQ(Msg(55), "");
  // Texts that end with a blank keep it.
  for (int line : {5, 9, 10, 11, 13, 15}) EXPECT_EQ(Msg(line).back(), ' ') << line;
  int empty = 0;
  for (int line = 1; line <= kMessageCount; ++line) empty += Msg(line).empty();
  EXPECT_EQ(empty, 0);
}

TEST_F(MessageTable, DownloadStatusTexts) {
  EXPECT_EQ(DownloadStatusText(0), "");
  EXPECT_EQ(DownloadStatusText(1), "Locating resource");
  EXPECT_EQ(DownloadStatusText(10), "Resuming broken download");
  EXPECT_EQ(DownloadStatusText(22), "Download data recognized and verified");
  EXPECT_EQ(DownloadStatusText(33), "Accept ranges");
  EXPECT_EQ(DownloadStatusText(34), "");
  EXPECT_EQ(DownloadStatusText(-1), "");
}

TEST_F(MessageTable, ShortLanguageFileEmptiesTheRestAndKeepsBlanks) {
  std::string text;
  for (int line = 1; line <= 40; ++line)
    text += (line == 27 ? std::string(" Proxy-Informationen (optional) ") : "T" + std::to_string(line)) + "\r\n";
  LoadLanguageText(text);
  EXPECT_EQ(Msg(1), "T1");
  EXPECT_EQ(Msg(27), " Proxy-Informationen (optional) ");
  EXPECT_EQ(Msg(40), "T40");
  for (int line = 41; line <= 54; ++line) EXPECT_EQ(Msg(line), "") << line;
  EXPECT_EQ(DownloadStatusText(5), "Transferring data");  // never translated
}

TEST_F(MessageTable, LinesAfterTheLastTextAreIgnored) {
  std::string text;
  for (int line = 1; line <= 60; ++line) text += "L" + std::to_string(line) + "\n";
  LoadLanguageText(text);
  EXPECT_EQ(Msg(54), "L54");
  EXPECT_EQ(Msg(55), "");
}

TEST_F(MessageTable, MissingFileIsAnError) {
  EXPECT_THROW(LoadLanguageFile("/nonexistent/lang.loc"), std::runtime_error);
  EXPECT_EQ(Msg(2), "Setup resource not found");
}

}  // namespace
}  // namespace setup
