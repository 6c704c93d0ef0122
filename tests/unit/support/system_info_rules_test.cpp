#include "support/system_info_rules.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

#include "host_file_system.hpp"

namespace setup {
namespace {

TEST(SystemInfoRules, ServicePackFromCsd) {
  struct Case { const char* csd; int want; };
  const Case cases[] = {{"Service Pack 2", 2}, {"", 0}, {"Update 3", 0}, {"service pack 3", 0},
                        {"Service Pack 10", 0}, {"Service Pack 6a", -1}, {"Service Pack ", -1}};
  for (const auto& c : cases) {
    if (c.want < 0) EXPECT_THROW(ServicePackFromCsd(c.csd), ArgumentError) << c.csd;
    else EXPECT_EQ(ServicePackFromCsd(c.csd), c.want) << c.csd;
  }
}

TEST(SystemInfoRules, SecondEditionOfWindows98ReadsAsMinor11) {
  EXPECT_EQ(AdjustedMinorVersion(false, 4, 10, 0x040A08AE), 11u);  // 4.10.2222
  EXPECT_EQ(AdjustedMinorVersion(false, 4, 10, 0x040A07CE), 10u);  // 4.10.1998
  // The same build number as in the first check, but with the first argument true the minor
  // version stays 10.
  EXPECT_EQ(AdjustedMinorVersion(true, 4, 10, 0x040A08AE), 10u);
  EXPECT_EQ(AdjustedMinorVersion(false, 4, 90, 0x045A0BB8), 90u);
}

TEST(SystemInfoRules, SplitFileVersion) {
  // Each argument packs two 16-bit numbers, high half first: 0x0A280001 splits into 0x0A28, which
  // is 2600, and 1.
  const FileVersionNumbers v = SplitFileVersion(0x00050002, 0x0A280001);
  EXPECT_EQ(v.major, 5);
  EXPECT_EQ(v.minor, 2);
  EXPECT_EQ(v.release, 2600);
  EXPECT_EQ(v.build, 1);
}

TEST(SystemInfoRules, LongPath) {
  testing::HostFileSystem fs;
  fs.MakeFile("C:\\Program Files\\Common Files\\x.txt");
  // The host file system matches names ignoring case, the way a short name would match.
  EXPECT_EQ(LongPathOf(fs, "C:\\program files\\COMMON FILES\\"), "C:\\Program Files\\Common Files");
  // A part that is not found adds only its backslash, so the result ends in one. The drive letter
  // is kept as given.
  EXPECT_EQ(LongPathOf(fs, "c:\\PROGRAM FILES\\missing"), "c:\\Program Files\\");
  EXPECT_EQ(LongPathOf(fs, "C:\\nowhere\\common files"), "C:\\\\");
  EXPECT_EQ(LongPathOf(fs, "C:"), "C:");
  EXPECT_EQ(LongPathOf(fs, "C:\\"), "C:");
}

}  // namespace
}  // namespace setup
