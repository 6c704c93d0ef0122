// The 7-Zip reader against archives made by the real 7-Zip (7zz) at test time, and against
// hostile, damaged, truncated and cancelled archives.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>

#include "extract.hpp"
#include "host_target.hpp"
#include "lzma_decoder.hpp"
#include "parallel_lzma2.hpp"
#include "read_ahead.hpp"
#include "seven_zip_writer.hpp"

namespace fs = std::filesystem;

namespace orv {
namespace {

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
void WriteAll(const fs::path& p, const std::string& data) {
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary);
  out.write(data.data(), std::streamsize(data.size()));
}

// Every entry below `root`: relative path -> content ("<dir>" for folders).
std::map<std::string, std::string> Tree(const fs::path& root) {
  std::map<std::string, std::string> t;
  if (!fs::exists(root)) return t;
  for (auto& e : fs::recursive_directory_iterator(root)) {
    std::string rel = fs::relative(e.path(), root).generic_string();
    t[rel] = e.is_directory() ? std::string("<dir>") : ReadAll(e.path());
  }
  return t;
}

std::string Random(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (auto& c : s) c = char(rng());
  return s;
}

std::string Text(size_t n, uint32_t seed) {
  static const char* words[] = {"setup ", "archive ", "window ", "the ", "stream ", "folder ", "data\n", "7-Zip ", "of "};
  std::mt19937 rng(seed);
  std::string s;
  while (s.size() < n) s += words[rng() % 9];
  s.resize(n);
  return s;
}

// ARM64-like code: BL and ADRP instructions among other words.
std::string Arm64Code(size_t words, uint32_t seed) {
  std::mt19937 rng(seed);
  std::string s;
  for (size_t i = 0; i < words; i++) {
    uint32_t w = rng();
    switch (i % 4) {
      case 0: w = 0x94000000u | (w & 0x03FFFFFF); break;          // BL
      case 1: w = 0x90000000u | (w & 0x60FFFFFF & ~0x00E00000u); break;  // ADRP (small range)
      default: break;
    }
    for (int k = 0; k < 4; k++) s += char(w >> (8 * k));
  }
  return s;
}

// Words that look like calls and jumps of each architecture a branch filter converts: ARM
// and Thumb BL, PowerPC bl, SPARC call, RISC-V JAL and AUIPC pairs (also AUIPC x2 that looks
// like a converted pair), IA-64 bundles among them.
std::string BranchCode(size_t words, uint32_t seed) {
  std::mt19937 rng(seed);
  std::string s;
  auto put = [&](uint32_t w) {
    for (int k = 0; k < 4; k++) s += char(w >> (8 * k));
  };
  auto big = [](uint32_t w) { return (w >> 24) | ((w >> 8) & 0xFF00) | ((w << 8) & 0xFF0000) | (w << 24); };
  for (size_t i = 0; i < words; i++) {
    uint32_t r = rng();
    switch (i % 8) {
      case 0: put(0xEB000000u | (r & 0x00FFFFFF)); break;
      case 1: put(0xF800F000u | (r & 0x07FF07FF)); break;
      case 2: put(big(0x48000001u | (r & 0x03FFFFFC))); break;
      case 3: put(big(0x40000000u | (r & 0x003FFFFF))); break;
      case 4: put(0xEFu | ((r & 0xFFFFF) << 12) | (((r >> 20) & 1) << 10)); break;
      case 5: {
        uint32_t rd = 1 + r % 31;
        put(0x17u | (rd << 7) | (r & 0xFFFFF000u));
        put(0x03u | (rd << 15) | (((r >> 3) & 0xFFF) << 20));
        break;
      }
      case 6: put(0x3117u | (r & 0xFFFFC000u)); break;
      default: put(r); break;
    }
  }
  return s;
}

class SevenZipTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::path(::testing::TempDir()) /
            ("orv-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
             std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  void TearDown() override { fs::remove_all(root_); }

  // The archive extracts to the tree of `src` on one thread and on 2, 3 and 64.
  void ExpectSameTreeOnEveryThreadCount(const fs::path& archive, const fs::path& src) {
    for (unsigned threads : {1u, 2u, 3u, 64u}) {
      SCOPED_TRACE(threads);
      Limits limits;
      limits.threads = threads;
      fs::remove_all(root_ / "out");
      std::string error;
      ASSERT_TRUE(Extract(archive, root_ / "out", &error, limits)) << error;
      EXPECT_EQ(Tree(root_ / "out"), Tree(src));
    }
  }

  // The standard tree: text, random data, an executable, empty file and folder, deep
  // nesting and names outside ASCII.
  fs::path MakeTree() {
    fs::path src = root_ / "src";
    WriteAll(src / "readme.txt", Text(300000, 1));
    WriteAll(src / "random.bin", Random(200000, 2));
    fs::create_directories(src / "bin");
    fs::copy_file("/bin/ls", src / "bin" / "ls.exe");
    WriteAll(src / "bin" / "arm64.bin", Arm64Code(50000, 3));
    WriteAll(src / "bin" / "branches.bin", BranchCode(40000, 6));
    WriteAll(src / "empty.txt", "");
    fs::create_directories(src / "empty folder");
    WriteAll(src / "a" / "b" / "c" / "d" / "e" / "f" / "g" / "h" / "deep.txt", "deep\n");
    WriteAll(src / u8"Übersicht – ñandú" / u8"日本語.txt", Text(1000, 4));
    WriteAll(src / u8"ελληνικά.dat", Random(777, 5));
    return src;
  }

  fs::path Make7z(const fs::path& src, const std::string& switches, const std::string& name = "a.7z") {
    fs::path archive = root_ / name;
    fs::remove(archive);
    std::string cmd = "cd '" + src.string() + "' && 7zz a -bd -y " + switches + " '" + archive.string() + "' . >/dev/null 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    return archive;
  }

  bool Extract(const fs::path& archive, const fs::path& dest, std::string* error, const Limits& limits = Limits()) {
    FileSource source(archive.string());
    HostTarget target(dest.string());
    return orv::Extract(source, target, error, limits);
  }

  fs::path root_;
};

// Every method, filter and setting the setup resources use, each on the standard tree.
TEST_F(SevenZipTest, RoundTripsEveryMethodAndFilter) {
  const char* const switches[] = {
      "",                              // the defaults
      "-m0=lzma", "-m0=lzma2", "-m0=copy",
      "-mf=BCJ", "-mf=BCJ2", "-mf=Delta:4", "-mf=ARM64",
      "-mf=ARM", "-mf=ARMT", "-mf=PPC", "-mf=SPARC", "-mf=IA64", "-mf=RISCV",
      "-m0=Deflate", "-m0=Deflate64", "-m0=BZip2",
      "-m0=PPMd", "-m0=PPMd:o=2", "-m0=PPMd:o=16:mem=64k",  // the last restarts its model often
      "-ms=off",                       // not solid
      "-mhc=off",                      // plain header
      "-mx=1", "-mx=9",
      "-m0=lzma:d=64k", "-m0=lzma2:d=64k",  // small dictionaries wrap
      "-m0=lzma2:d=256m",
      "-m0=lzma:lc=0:lp=4:pb=0",       // literal and position bits
  };
  const fs::path src = MakeTree();
  for (const char* sw : switches) {
    SCOPED_TRACE(sw);
    const fs::path archive = Make7z(src, sw);
    const fs::path out = root_ / "out";
    fs::remove_all(out);
    std::string error;
    ASSERT_TRUE(Extract(archive, out, &error)) << error;
    EXPECT_EQ(Tree(out), Tree(src));
  }
}

TEST_F(SevenZipTest, Lzma2MultiBlock) {
  fs::path src = root_ / "src";
  WriteAll(src / "big.txt", Text(6 << 20, 7));
  WriteAll(src / "big.bin", Random(1 << 20, 8) + Text(2 << 20, 9));
  fs::path archive = Make7z(src, "-m0=lzma2:d=256k:c=1m -mmt=2");
  fs::path out = root_ / "out";
  std::string error;
  ASSERT_TRUE(Extract(archive, out, &error)) << error;
  EXPECT_EQ(Tree(out), Tree(src));
}

// An LZMA2 stream cut into blocks decodes the same on any number of threads, also more
// threads than blocks and blocks smaller than the ones handed to a worker (several encoder
// blocks joined into one, each resetting the dictionary inside it); damage inside one block
// fails the whole extraction cleanly.
TEST_F(SevenZipTest, Lzma2BlocksDecodeOnSeveralThreads) {
  fs::path src = root_ / "src";
  WriteAll(src / "a.txt", Text(5 << 20, 21));
  WriteAll(src / "b.bin", Random(300000, 22) + Text(1 << 20, 23));
  fs::path archive;
  for (const char* block : {"64k", "256k", "1m"}) {
    SCOPED_TRACE(block);
    archive = Make7z(src, std::string("-m0=lzma2:c=") + block + " -mx=1 -mmt=2");
    const std::string packed = ReadAll(archive);
    MemorySource source(packed.data(), packed.size());
    Archive parsed;
    parsed.Open(source, Limits());
    ASSERT_EQ(parsed.Streams().folders.size(), 1u);
    auto blocks = FindLzma2Blocks(source, parsed.Streams().pack_offsets[0], parsed.Streams().pack_sizes[0],
                                  parsed.Streams().folders[0].unpack_sizes[0]);
    ASSERT_GE(blocks.size(), 6u);
    EXPECT_EQ(Lzma2DecodeThreads(blocks, 16, 1ull << 30), blocks.size()) << "no more threads than blocks";
    EXPECT_EQ(Lzma2DecodeThreads(blocks, 4, 3 << 20), 1u) << "held to the memory bound";
    ASSERT_NO_FATAL_FAILURE(ExpectSameTreeOnEveryThreadCount(archive, src));
  }
  const std::string good = ReadAll(archive);

  // Damage in the middle of the packed data, and truncations at a spread of lengths.
  Limits parallel;
  parallel.threads = 4;
  for (size_t at : {good.size() / 3, good.size() / 2}) {
    std::string bad = good;
    for (size_t k = 0; k < 16; k++) bad[at + k] = char(bad[at + k] ^ 0x5A);
    MemorySource source(bad.data(), bad.size());
    HostTarget target((root_ / "bad").string());
    std::string error;
    EXPECT_FALSE(orv::Extract(source, target, &error, parallel)) << "damage at " << at;
    EXPECT_FALSE(error.empty());
    auto expected = Tree(src);
    for (auto& [name, content] : Tree(root_ / "bad")) EXPECT_EQ(content, expected[name]) << "a damaged file is not left behind";
  }
  for (size_t len = 32; len < good.size(); len += good.size() / 40) {
    MemorySource source(good.data(), len);
    HostTarget target((root_ / "trunc").string());
    std::string error;
    EXPECT_FALSE(orv::Extract(source, target, &error, parallel)) << "truncated to " << len;
  }
}

// Inputs on which the sequential and the parallel LZMA2 decoders once disagreed, in the
// differential fuzz target's layout: data[0] >> 1 the exponent of the join size, data[1]
// the dictionary property, data[2..4] the output size, then the stream. Both paths must
// now give the same bytes or both fail. (The first one: an LZMA chunk at the end of a
// block that declared more packed bytes than it used was accepted by the parallel path.)
TEST(Lzma2Paths, AgreeOnEarlierFuzzFindings) {
  const fs::path dir = fs::path(SOURCE_DIR) / "tests" / "fuzz" / "regressions";
  int checked = 0;
  for (auto& e : fs::directory_iterator(dir)) {
    if (e.path().filename().string().rfind("orv_parallel_lzma2", 0) != 0) continue;
    const std::string data = ReadAll(e.path());
    ASSERT_GT(data.size(), 5u);
    const auto* p = reinterpret_cast<const uint8_t*>(data.data());
    const uint64_t out = p[2] | (p[3] << 8) | (uint64_t(p[4] & 0x3F) << 16);
    const std::vector<uint8_t> props{p[1]};
    Limits limits;
    limits.max_dictionary = 1u << 24;
    MemorySource source(p + 5, data.size() - 5);
    auto blocks = FindLzma2Blocks(source, 0, data.size() - 5, out, uint64_t(1) << ((p[0] >> 1) % 21));
    ASSERT_GE(blocks.size(), 2u) << e.path();
    auto run = [&](InStream& s) {
      std::string bytes(out, '\0');
      try {
        if (ReadFull(s, reinterpret_cast<uint8_t*>(bytes.data()), out) != out) return std::string("short");
        uint8_t extra;
        if (s.Read(&extra, 1) != 0) return std::string("long");
        return bytes;
      } catch (const ArchiveError& err) {
        return std::string("failed");
      }
    };
    std::string one, many;
    {
      Lzma2Stream s(std::make_unique<PackStream>(source, 0, data.size() - 5), props, out, limits);
      one = run(s);
    }
    {
      ParallelLzma2Stream s(source, 0, blocks, 3, Lzma2Window(props, out, limits));
      many = run(s);
    }
    EXPECT_TRUE(one == many) << e.path() << ": one thread " << (one.size() < 8 ? one : "ok") << ", several "
                             << (many.size() < 8 ? many : "ok");
    checked++;
  }
  EXPECT_GE(checked, 1);
}

// BZip2 blocks finished on several threads give the same bytes as on one, also with more
// threads than blocks; damage in a block or a truncation fails cleanly on every path.
TEST_F(SevenZipTest, BZip2BlocksDecodeOnSeveralThreads) {
  fs::path src = root_ / "src";
  WriteAll(src / "a.txt", Text(3 << 20, 41));
  WriteAll(src / "b.bin", Random(500000, 42) + std::string(3 << 20, 'z') + Text(1 << 20, 43));
  fs::path archive = Make7z(src, "-m0=BZip2 -mmt=2");
  ASSERT_NO_FATAL_FAILURE(ExpectSameTreeOnEveryThreadCount(archive, src));
  const std::string good = ReadAll(archive);
  const auto expected = Tree(src);
  for (unsigned threads : {1u, 4u}) {
    Limits limits;
    limits.threads = threads;
    for (size_t at : {good.size() / 5, good.size() / 2}) {
      std::string bad = good;
      for (size_t k = 0; k < 8; k++) bad[at + k] = char(bad[at + k] ^ 0x21);
      fs::remove_all(root_ / "bad");
      MemorySource source(bad.data(), bad.size());
      HostTarget target((root_ / "bad").string());
      std::string error;
      EXPECT_FALSE(orv::Extract(source, target, &error, limits)) << "damage at " << at;
      EXPECT_NE(error.find("BZip2"), std::string::npos) << error;
      for (auto& [name, content] : Tree(root_ / "bad")) EXPECT_EQ(content, expected.at(name)) << "a damaged file is not left behind";
    }
    for (size_t len = 32; len < good.size(); len += good.size() / 16) {
      MemorySource source(good.data(), len);
      HostTarget target((root_ / "trunc").string());
      std::string error;
      EXPECT_FALSE(orv::Extract(source, target, &error, limits)) << "truncated to " << len;
    }
  }
}

// A stream of `size` counting bytes that raises an error once `fail_at` bytes were read.
class CountingStream : public InStream {
 public:
  CountingStream(size_t size, size_t fail_at = SIZE_MAX) : size_(size), fail_at_(fail_at) {}
  size_t Read(uint8_t* buffer, size_t size) override {
    if (at_ >= fail_at_) Fail("damaged at " + std::to_string(at_));
    size_t n = std::min({size, size_ - at_, size_t(1000), fail_at_ - at_});  // short reads
    for (size_t i = 0; i < n; i++) buffer[i] = uint8_t((at_ + i) * 7 + (at_ + i) / 251);
    at_ += n;
    return n;
  }

 private:
  size_t size_, fail_at_, at_ = 0;
};

// The read-ahead stream gives exactly the inner stream's bytes whatever the sizes of pieces
// and reads; an error reaches the reader only after every byte before the failing piece,
// and a reader that stops early ends the thread.
TEST(ReadAhead, SameBytesErrorsInPlaceAndAnEarlyEnd) {
  const size_t piece = 4096;
  for (size_t size : {size_t(0), size_t(1), piece - 1, piece, 3 * piece, 7 * piece + 5}) {
    for (size_t step : {size_t(1), size_t(999), size_t(5000)}) {
      ReadAheadStream stream(std::make_unique<CountingStream>(size), piece, 3);
      std::vector<uint8_t> got, chunk(step);
      while (size_t n = stream.Read(chunk.data(), chunk.size())) got.insert(got.end(), chunk.begin(), chunk.begin() + n);
      EXPECT_EQ(stream.Read(chunk.data(), chunk.size()), 0u);
      std::vector<uint8_t> expected(size);
      CountingStream reference(size);
      ReadFull(reference, expected.data(), size);
      EXPECT_EQ(got, expected) << size << " bytes read " << step << " at a time";
    }
  }
  {
    ReadAheadStream stream(std::make_unique<CountingStream>(10 * piece, 5 * piece + 10), piece, 3);
    std::vector<uint8_t> buffer(10 * piece);
    EXPECT_EQ(ReadFull(stream, buffer.data(), 5 * piece), 5 * piece) << "the pieces before the damage";
    try {
      stream.Read(buffer.data(), buffer.size());
      ADD_FAILURE() << "no error";
    } catch (const ArchiveError& e) {
      EXPECT_EQ(std::string(e.what()), "damaged at " + std::to_string(5 * piece + 10));
    }
  }
  {
    ReadAheadStream stream(std::make_unique<CountingStream>(100 * piece), piece, 2);
    uint8_t byte = 0;
    EXPECT_EQ(stream.Read(&byte, 1), 1u);
  }  // gone while the thread waits for room
}

// A decoder's large block reads as zero and is writable to its last byte, on either side
// of the size from which large pages are asked for (2 MiB).
TEST(LargeBlock, ZeroFilledAndWritableToItsEnd) {
  for (size_t size : {size_t(1), size_t(4095), (size_t(2) << 20) - 1, size_t(2) << 20, (size_t(5) << 20) + 3}) {
    LargeBlock block(size);
    ASSERT_NE(block.data(), nullptr);
    EXPECT_EQ(block.size(), size);
    size_t nonzero = 0;
    for (size_t i = 0; i < size; i++) nonzero += block.data()[i] != 0;
    EXPECT_EQ(nonzero, 0u) << size;
    block.data()[0] = 1;
    block.data()[size - 1] = 2;
    EXPECT_EQ(block.data()[size - 1], 2) << size;
  }
}

// A large folder of one LZMA stream (no blocks to share out) decodes ahead of the writes:
// the same tree as with one thread, and damage in it still fails cleanly.
TEST_F(SevenZipTest, LargeSingleStreamFolderReadAhead) {
  fs::path src = root_ / "src";
  WriteAll(src / "a.txt", Text(5 << 20, 31));
  WriteAll(src / "b.bin", Random(3 << 20, 32));
  WriteAll(src / "c.txt", Text(1 << 20, 33));
  fs::path archive = Make7z(src, "-m0=lzma -mmt=1");
  for (unsigned threads : {0u, 1u}) {
    Limits limits;
    limits.threads = threads;
    fs::remove_all(root_ / "out");
    std::string error;
    ASSERT_TRUE(Extract(archive, root_ / "out", &error, limits)) << error;
    EXPECT_EQ(Tree(root_ / "out"), Tree(src)) << threads;
  }
  std::string bad = ReadAll(archive);
  for (size_t k = 0; k < 16; k++) bad[bad.size() / 2 + k] ^= 0x5A;
  MemorySource source(bad.data(), bad.size());
  HostTarget target((root_ / "bad").string());
  std::string error;
  EXPECT_FALSE(orv::Extract(source, target, &error));
  EXPECT_FALSE(error.empty());
  auto expected = Tree(src);
  for (auto& [name, content] : Tree(root_ / "bad")) EXPECT_EQ(content, expected[name]) << "a damaged file is not left behind";
}

TEST_F(SevenZipTest, SameAs7zx) {
  fs::path src = MakeTree();
  fs::path archive = Make7z(src, "-mx=5");
  std::string cmd = "7zz x -y -bd -o'" + (root_ / "ref").string() + "' '" + archive.string() + "' >/dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::string error;
  ASSERT_TRUE(Extract(archive, root_ / "out", &error)) << error;
  EXPECT_EQ(Tree(root_ / "out"), Tree(root_ / "ref"));
}

TEST_F(SevenZipTest, SetsModificationTime) {
  fs::path src = root_ / "src";
  WriteAll(src / "old.txt", "old");
  ASSERT_EQ(std::system(("touch -d '2001-02-03 04:05:06' '" + (src / "old.txt").string() + "'").c_str()), 0);
  fs::path archive = Make7z(src, "");
  std::string error;
  ASSERT_TRUE(Extract(archive, root_ / "out", &error)) << error;
  EXPECT_EQ(fs::last_write_time(root_ / "out" / "old.txt"), fs::last_write_time(src / "old.txt"));
}

TEST_F(SevenZipTest, EmptyArchive) {
  fs::path src = root_ / "src";
  fs::create_directories(src);
  WriteAll(root_ / "empty.7z", test::WriteCopyArchive({}));
  std::string error;
  EXPECT_TRUE(Extract(root_ / "empty.7z", root_ / "out", &error)) << error;
}

TEST_F(SevenZipTest, UnsupportedMethodsFailWithReason) {
  fs::path src = root_ / "src";
  WriteAll(src / "t.txt", Text(10000, 1));
  struct Case { const char* sw; const char* reason; };
  for (Case c : {Case{"-psecret", "7zAES (encrypted archive)"}, Case{"-psecret -mhe=on", "7zAES (encrypted archive)"}}) {
    fs::path archive = Make7z(src, c.sw);
    std::string error;
    fs::remove_all(root_ / "out");
    EXPECT_FALSE(Extract(archive, root_ / "out", &error)) << c.sw;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.sw << ": " << error;
    EXPECT_FALSE(fs::exists(root_ / "out" / "t.txt")) << c.sw;
  }
  test::WriterOptions unknown{};
  unknown.folder = {1, 0x03, 0x7F, 0x7E, 0x7D};
  WriteAll(root_ / "u.7z", test::WriteCopyArchive({{u"a.txt", "alpha"}}, unknown));
  std::string error;
  EXPECT_FALSE(Extract(root_ / "u.7z", root_ / "out", &error));
  EXPECT_EQ(error, "unsupported compression method: method 7F7E7D");
  EXPECT_FALSE(fs::exists(root_ / "out" / "a.txt"));
}

TEST_F(SevenZipTest, WriterArchiveExtracts) {
  std::vector<test::WriterEntry> entries = {
      {u"dir", "", true}, {u"dir/a.txt", "alpha"}, {u"b.txt", "beta"}, {u"e.txt", ""}};
  WriteAll(root_ / "w.7z", test::WriteCopyArchive(entries));
  std::string error;
  ASSERT_TRUE(Extract(root_ / "w.7z", root_ / "out", &error)) << error;
  EXPECT_EQ(Tree(root_ / "out"),
            (std::map<std::string, std::string>{{"dir", "<dir>"}, {"dir/a.txt", "alpha"}, {"b.txt", "beta"}, {"e.txt", ""}}));
}

TEST_F(SevenZipTest, TraversalIsRefusedAndNothingWritten) {
  for (std::u16string bad : {u"../evil.txt", u"a/../../evil.txt", u"a\\..\\..\\evil.txt", u"/abs/evil.txt",
                             u"\\abs\\evil.txt", u"\\\\server\\share\\evil.txt", u"//server/share/evil.txt",
                             u"C:\\evil.txt", u"C:evil.txt", u"c:/evil.txt", u"a/b:stream", u"..", u"a/.../x",
                             u"\\\\?\\C:\\evil.txt", u"NUL", u"a/con.txt"}) {
    fs::remove_all(root_ / "dest");
    std::vector<test::WriterEntry> entries = {{u"good.txt", "good"}, {bad, "evil"}, {u"later.txt", "later"}};
    WriteAll(root_ / "t.7z", test::WriteCopyArchive(entries));
    std::string error;
    EXPECT_FALSE(Extract(root_ / "t.7z", root_ / "dest" / "inner", &error)) << Utf8(bad);
    EXPECT_NE(error.find("unsafe"), std::string::npos) << error;
    // Nothing at all is written: the names are checked before extraction starts.
    EXPECT_EQ(Tree(root_ / "dest" / "inner"), (std::map<std::string, std::string>{})) << Utf8(bad);
    EXPECT_FALSE(fs::exists(root_ / "dest" / "evil.txt"));
    EXPECT_FALSE(fs::exists(root_ / "evil.txt"));
  }
}

TEST_F(SevenZipTest, SafeRelativePathNormalises) {
  EXPECT_EQ(SafeRelativePath(u"a\\b/./c//d"), u"a/b/c/d");
  EXPECT_EQ(SafeRelativePath(u"dir/"), u"dir");
  EXPECT_EQ(SafeRelativePath(u"..a/b..c"), u"..a/b..c");
  EXPECT_THROW(SafeRelativePath(u"./"), ArchiveError);
}

TEST_F(SevenZipTest, WrongCrcFails) {
  WriteAll(root_ / "c.7z", test::WriteCopyArchive({{u"a.txt", "alpha"}}, test::WriterOptions{.corrupt_file_crc = true, .corrupt_header_crc = false, .folder = {}, .folder_coders = 1}));
  std::string error;
  EXPECT_FALSE(Extract(root_ / "c.7z", root_ / "out", &error));
  EXPECT_NE(error.find("CRC"), std::string::npos) << error;
  EXPECT_FALSE(fs::exists(root_ / "out" / "a.txt")) << "a file failing its CRC is removed";
  WriteAll(root_ / "h.7z", test::WriteCopyArchive({{u"a.txt", "alpha"}}, test::WriterOptions{.corrupt_file_crc = false, .corrupt_header_crc = true, .folder = {}, .folder_coders = 1}));
  EXPECT_FALSE(Extract(root_ / "h.7z", root_ / "out2", &error));
  EXPECT_NE(error.find("CRC"), std::string::npos) << error;
}

// Every truncation and a spread of single-byte corruptions fail cleanly (or, for bytes that
// carry no meaning, still give the right tree).
TEST_F(SevenZipTest, TruncatedAndDamagedArchivesFailCleanly) {
  fs::path src = root_ / "src";
  WriteAll(src / "t.txt", Text(20000, 3));
  WriteAll(src / "r.bin", Random(3000, 4));
  WriteAll(src / "sub" / "u.txt", Text(5000, 5));
  for (const char* sw : {"-m0=lzma2", "-m0=lzma", "-mf=BCJ2", "-mhc=off -m0=lzma", "-m0=PPMd", "-m0=BZip2",
                         "-m0=Deflate", "-m0=Deflate64", "-mf=RISCV -m0=copy"}) {
    fs::path archive = Make7z(src, sw);
    const std::string good = ReadAll(archive);
    auto expected = Tree(src);
    for (size_t len = 0; len < good.size(); len += (len < 64 ? 1 : 37)) {
      MemorySource source(good.data(), len);
      HostTarget target((root_ / "trunc").string());
      std::string error;
      EXPECT_FALSE(orv::Extract(source, target, &error)) << sw << " truncated to " << len;
    }
    std::mt19937 rng(11);
    for (int i = 0; i < 300; i++) {
      std::string bad = good;
      size_t at = rng() % bad.size();
      bad[at] = char(bad[at] ^ (1 + rng() % 255));
      fs::remove_all(root_ / "bad");
      MemorySource source(bad.data(), bad.size());
      HostTarget target((root_ / "bad").string());
      std::string error;
      if (orv::Extract(source, target, &error)) {
        EXPECT_EQ(Tree(root_ / "bad"), expected) << sw << " byte " << at;
      } else {
        EXPECT_FALSE(error.empty()) << sw << " byte " << at;
        for (auto& [name, content] : Tree(root_ / "bad"))
          EXPECT_EQ(content, expected[name]) << sw << " byte " << at << ": a damaged " << name << " is left behind";
      }
    }
  }
}

// Hostile folder layouts: coders without inputs, bind pairs out of range, cycles, BCJ2 with
// the wrong number of inputs, an unknown method id.
TEST_F(SevenZipTest, HostileFolderLayoutsFail) {
  std::vector<std::pair<std::vector<uint8_t>, int>> layouts = {
      {{2, 0x11, 0x00, 0, 1, 0x11, 0x00, 0, 1, 5, 0}, 2},        // two coders with no inputs
      {{2, 0x01, 0x00, 0x01, 0x00, 7, 0}, 2},                     // bind pair input out of range
      {{2, 0x01, 0x00, 0x01, 0x00, 0, 5}, 2},                     // bind pair output out of range
      {{1, 0x14, 0x03, 0x03, 0x01, 0x1B, 2, 1, 0, 1}, 1},         // BCJ2 with two inputs
      {{1, 0x03, 0x7F, 0x7F, 0x7F}, 1},                           // unknown method
      {{1, 0x80}, 1},                                             // alternative-methods flag
  };
  for (auto& [folder, coders] : layouts) {
    test::WriterOptions opt{};
    opt.folder = folder;
    opt.folder_coders = coders;
    WriteAll(root_ / "f.7z", test::WriteCopyArchive({{u"a.txt", "alpha"}, {u"b.txt", "beta"}}, opt));
    std::string error;
    fs::remove_all(root_ / "out");
    EXPECT_FALSE(Extract(root_ / "f.7z", root_ / "out", &error)) << int(folder[1]);
    EXPECT_FALSE(fs::exists(root_ / "out" / "a.txt"));
  }
}

TEST_F(SevenZipTest, CallbackSeesProgressAndCanCancel) {
  fs::path src = MakeTree();
  fs::path archive = Make7z(src, "");
  {
    FileSource source(archive.string());
    HostTarget target((root_ / "all").string());
    uint64_t last_done = 0, total = 0;
    int calls = 0;
    bool saw_name = false;
    target.on_progress = [&](const std::string& name, uint64_t done, uint64_t t) {
      EXPECT_GE(done, last_done);
      last_done = done;
      total = t;
      calls++;
      saw_name |= name == "readme.txt";
      return true;
    };
    std::string error;
    ASSERT_TRUE(orv::Extract(source, target, &error)) << error;
    EXPECT_EQ(last_done, total);
    EXPECT_GT(total, 500000u);
    EXPECT_GT(calls, 5);
    EXPECT_TRUE(saw_name);
  }
  {
    FileSource source(archive.string());
    HostTarget target((root_ / "cancel").string());
    int calls = 0;
    target.on_progress = [&](const std::string&, uint64_t, uint64_t) { return ++calls < 3; };
    std::string error;
    EXPECT_FALSE(orv::Extract(source, target, &error));
    EXPECT_NE(error.find("cancel"), std::string::npos) << error;
    EXPECT_EQ(calls, 3);
  }
}

TEST_F(SevenZipTest, HostCommand) {
  fs::path src = MakeTree();
  fs::path archive = Make7z(src, "");
  std::string tool = std::string(SOURCE_DIR) + "/build/host/bin/orv-extract";
  if (!fs::exists(tool)) GTEST_SKIP() << "orv-extract not built";
  EXPECT_EQ(std::system(("'" + tool + "' '" + archive.string() + "' '" + (root_ / "out").string() + "'").c_str()), 0);
  EXPECT_EQ(Tree(root_ / "out"), Tree(src));
  WriteAll(root_ / "bad.7z", "not an archive");
  EXPECT_NE(std::system(("'" + tool + "' '" + (root_ / "bad.7z").string() + "' '" + (root_ / "o2").string() + "' 2>/dev/null").c_str()), 0);
}

// A file larger than 4 GiB (64-bit sizes throughout). Slow: runs only with ORV_BIG_TESTS=1.
TEST_F(SevenZipTest, FileLargerThan4GiB) {
  if (!std::getenv("ORV_BIG_TESTS")) GTEST_SKIP() << "set ORV_BIG_TESTS=1 to run";
  fs::path src = root_ / "src";
  fs::create_directories(src);
  const uint64_t size = (4ull << 30) + 12345;
  std::string cmd = "head -c " + std::to_string(size) + " /dev/zero | tr '\\0' 'z' > '" + (src / "big.txt").string() +
                    "' && printf 'tail' >> '" + (src / "big.txt").string() + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  fs::path archive = Make7z(src, "-mx=1");
  std::string error;
  ASSERT_TRUE(Extract(archive, root_ / "out", &error)) << error;
  EXPECT_EQ(fs::file_size(root_ / "out" / "big.txt"), size + 4);
  std::ifstream in(root_ / "out" / "big.txt", std::ios::binary);
  in.seekg(std::streamoff(size - 2));
  char tail[6] = {};
  in.read(tail, 6);
  EXPECT_EQ(std::string(tail, 6), "zztail");
}

}  // namespace
}  // namespace orv
