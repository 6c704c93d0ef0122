#include "support/message_table.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace setup {
namespace {

class MessageTable : public ::testing::Test {
 protected:
  void TearDown() override { ResetMessages(); }
};

TEST_F(MessageTable, EveryDefaultIsThereAndComesBackAfterALanguageFile) {
  std::vector<std::string> defaults;
  // Messages are numbered from 1, as the lines of a language file are, so defaults[line - 1] holds
  // message number line.
  for (int line = 1; line <= kMessageCount; ++line) {
    defaults.push_back(Msg(line));
    EXPECT_NE(Msg(line), "") << line;
  }
  // Numbers on either side of the range give an empty text instead of failing.
  EXPECT_EQ(Msg(0), "");
  EXPECT_EQ(Msg(kMessageCount + 1), "");
  // The trade-mark sign is the system code page's byte, not a UTF-8 sequence.
  EXPECT_NE(Msg(msg::WizardPreparing).find('\x99'), std::string::npos);
  EXPECT_EQ(Msg(msg::WizardPreparing).find("\xE2\x84\xA2"), std::string::npos);
  // Texts that other text follows end with their blank.
  for (int line : {5, 9, 10, 11, 13, 15}) EXPECT_EQ(Msg(line).back(), ' ') << line;

  LoadLanguageText("Translated\r\n");
  EXPECT_EQ(Msg(1), "Translated");
  ResetMessages();
  for (int line = 1; line <= kMessageCount; ++line) EXPECT_EQ(Msg(line), defaults[line - 1]) << line;
}

TEST_F(MessageTable, DownloadStatusTextsCoverEveryStatus) {
  // Status 0 has no text, and kDownloadStatusCount is itself one past the last valid status.
  for (int status = 1; status < kDownloadStatusCount; ++status) EXPECT_NE(DownloadStatusText(status), "") << status;
  EXPECT_EQ(DownloadStatusText(0), "");
  EXPECT_EQ(DownloadStatusText(kDownloadStatusCount), "");
  EXPECT_EQ(DownloadStatusText(-1), "");
}

TEST_F(MessageTable, ShortLanguageFileEmptiesTheRestAndKeepsBlanks) {
  std::string text;
  for (int line = 1; line <= 40; ++line)
    text += (line == 27 ? std::string(" Proxy-Informationen (optional) ") : "T" + std::to_string(line)) + "\r\n";
  LoadLanguageText(text);
  EXPECT_EQ(Msg(1), "T1");
  // Blanks at both ends belong to the text and must survive loading.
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
  EXPECT_THROW(LoadLanguageFile("/nonexistent/lang.loc"), Error);
  EXPECT_EQ(Msg(2), "Setup resource not found");
}

}  // namespace
}  // namespace setup
