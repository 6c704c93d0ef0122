// Web media through the real stub under Wine, against a real web server (nginx) and a real
// proxy (tinyproxy) that each test starts on free loopback ports and stops again: download
// and extraction, a transfer broken by killing the stub and resumed by the next run, a server
// that ignores ranges, the proxy window, a tampered archive, the retry windows and offline
// media copied from the setup folder.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <functional>
#include <mutex>
#include <fstream>
#include <random>
#include <regex>
#include <thread>

#include "gui_support.hpp"
#include "wine_harness.hpp"

namespace setup::wine {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int kFailure = 1603 & 0xFF;  // the low byte of the exit code reaches the host
const char* kProduct = "{5D1A7C3E-2B4F-4E6A-9C8D-0E1F2A3B4C5D}";
const char* kRevision = "{6E2B8D4F-3C5A-4F7B-8D9E-1F2A3B4C5D6E}";

int FreePort() {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t n = sizeof a;
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
  close(s);
  return ntohs(a.sin_port);
}

bool Answers(int port) {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  const bool ok = connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  close(s);
  return ok;
}

// A server program started in the foreground and ended by its process id.
class Daemon {
 public:
  Daemon(const std::vector<std::string>& argv, const std::vector<int>& ports, const fs::path& log) {
    pid_ = fork();
    if (pid_ == 0) {
      const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
      dup2(out, 1);
      dup2(out, 2);
      std::vector<char*> args;
      for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      execv(args[0], args.data());
      _exit(127);
    }
    for (int i = 0; i < 100; ++i) {
      bool all = true;
      for (int p : ports) all = all && Answers(p);
      if (all) return;
      std::this_thread::sleep_for(50ms);
    }
    ADD_FAILURE() << argv[0] << " did not start: " << ReadAll(log);
  }
  ~Daemon() {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }

 private:
  pid_t pid_ = -1;
};

// nginx with three servers on the same files: slow (limit_rate, so that a transfer can be
// broken), fast, and one that ignores ranges. Only clients from `allowed` are served when
// given (the proxy's outgoing address).
class WebServer {
 public:
  WebServer(const fs::path& dir, const fs::path& root, const std::string& allowed = "")
      : dir_(dir), slow(FreePort()), fast(FreePort()), no_range(FreePort()) {
    fs::create_directories(dir / "logs");
    const std::string access = allowed.empty() ? "" : "allow " + allowed + "; deny all;";
    std::ofstream(dir / "nginx.conf")
        << "daemon off; master_process off; worker_processes 1;\n"
           "error_log " << (dir / "logs/error.log").string() << ";\npid " << (dir / "nginx.pid").string() << ";\n"
           "events { worker_connections 64; }\n"
           "http {\n"
           "  log_format media '$server_port $request_method $uri $status $body_bytes_sent range=[$http_range]';\n"
           "  access_log " << (dir / "logs/access.log").string() << " media;\n"
           "  default_type application/octet-stream;\n"
           "  root " << root.string() << ";\n"
           "  server { listen 127.0.0.1:" << slow << "; limit_rate 300k; " << access << " }\n"
           "  server { listen 127.0.0.1:" << fast << "; " << access << " }\n"
           "  server { listen 127.0.0.1:" << no_range << "; max_ranges 0; " << access << " }\n"
           "}\n";
    daemon_ = std::make_unique<Daemon>(
        std::vector<std::string>{"/usr/sbin/nginx", "-p", dir.string(), "-c", (dir / "nginx.conf").string()},
        std::vector<int>{slow, fast, no_range}, dir / "logs/stdout.log");
  }
  // The access log's lines for the archive.
  std::vector<std::string> Requests() const {
    std::vector<std::string> lines;
    std::ifstream in(dir_ / "logs/access.log");
    for (std::string line; std::getline(in, line);)
      if (line.find(".7zip") != std::string::npos) lines.push_back(line);
    return lines;
  }

 private:
  fs::path dir_;

 public:
  const int slow, fast, no_range;

 private:
  std::unique_ptr<Daemon> daemon_;
};

std::string Host(int port) { return "127.0.0.1:" + std::to_string(port); }

// A loopback server on a thread of the test, for answers nginx does not give: it accepts one
// connection after the other, reads the request's head and hands it to `answer`, which writes
// what the test wants (or nothing: the client then waits for an answer that never comes).
// The connections stay open until the server stops.
class TestServer {
 public:
  // The request's head and its number (from 1).
  using Answer = std::function<void(int socket, const std::string& head, int number)>;
  explicit TestServer(Answer answer) : answer_(std::move(answer)) {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    if (bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(listener_, 16) != 0)
      ADD_FAILURE() << "the test server cannot listen";
    getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &n);
    port = ntohs(a.sin_port);
    thread_ = std::thread([this] { Run(); });
  }
  ~TestServer() {
    stop_ = true;
    thread_.join();
    close(listener_);
    for (int s : connections_) close(s);
  }
  std::vector<std::string> Heads() {
    std::lock_guard<std::mutex> guard(lock_);
    return heads_;
  }

  int port = 0;

 private:
  // Waits until `s` can be read, asking the stop flag every 100 ms.
  bool Readable(int s) {
    pollfd p{s, POLLIN, 0};
    while (!stop_)
      if (poll(&p, 1, 100) > 0) return true;
    return false;
  }
  void Run() {
    while (Readable(listener_)) {
      const int s = accept(listener_, nullptr, nullptr);
      if (s < 0) continue;
      connections_.push_back(s);
      std::string head;
      char c;
      while (head.find("\r\n\r\n") == std::string::npos && Readable(s) && recv(s, &c, 1, 0) == 1) head += c;
      int number = 0;
      {
        std::lock_guard<std::mutex> guard(lock_);
        heads_.push_back(head);
        number = static_cast<int>(heads_.size());
      }
      answer_(s, head, number);
    }
  }

  Answer answer_;
  int listener_ = -1;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::vector<int> connections_;
  std::mutex lock_;
  std::vector<std::string> heads_;
};

void SendAll(int s, const std::string& data) {
  for (size_t sent = 0; sent < data.size();) {
    const ssize_t n = send(s, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return;
    sent += static_cast<size_t>(n);
  }
}


// The driver's line for one control of a window.
std::string ControlLine(const std::string& title, const std::string& name) {
  const std::string list = Driver({"list", title}).output;
  size_t at = list.find(name + "\t");
  while (at != std::string::npos && at != 0 && list[at - 1] != '\n') at = list.find(name + "\t", at + 1);
  return at == std::string::npos ? "" : list.substr(at, list.find('\n', at) - at);
}


// Sets an environment variable for the life of the object.
class Env {
 public:
  Env(const char* name, const std::string& value) : name_(name) { setenv(name, value.c_str(), 1); }
  ~Env() { unsetenv(name_); }

 private:
  const char* name_;
};

// URL monikers switched off: the stub takes the HTTP client.
Env NoUrlMonikers() { return Env("WINEDLLOVERRIDES", "mscoree,mshtml=;urlmon=d"); }

class WebMedia : public ::testing::Test {
 protected:
  void SetUp() override {
    RunWindowsProgram(WindowsBin() / "win32_tests.exe", {"--gtest_filter=NONE"});  // the prefix exists
    // The archive's contents: a mapped folder with a subfolder (folder-mapping entries 0 and
    // 1), a large incompressible file so that a slow transfer can be broken, and a loose file.
    const fs::path c = work_.Path() / "webdata";
    WriteAll(c / "C_/app/readme.txt", "read me\r\n");
    std::mt19937 rng(15);
    std::string big(3 << 20, '\0');
    for (char& ch : big) ch = static_cast<char>(rng());
    WriteAll(c / "C_/app/bin/tool.bin", big);
    WriteAll(c / "notes/n.txt", "note\r\n");
    spec_.wxs = fs::path(SOURCE_DIR) / "samples/demo/product.wxs";
    spec_.web_out = work_.Path() / "www";
    RemoveData();
  }
  void TearDown() override { RemoveData(); }

  // The Installation Information folder of the test product on the host.
  fs::path DataFolder() const {
    return PrefixFolder() / "drive_c/users/Public/Application Data/Brenmoor/Installation Information" / kProduct /
           kRevision;
  }
  void RemoveData() {
    std::error_code ec;
    fs::remove_all(DataFolder().parent_path(), ec);
  }

  std::string Script(bool with_digest = true, const std::string& media = "WEB1\\") {
    if (with_digest) spec_.web_media = {{"WEB1", work_.Path() / "webdata"}};
    return std::string("product-code: ") + kProduct + "\nrevision-code: " + kRevision +
           "\ntitle: Web Media Test\ndata-location: 2\nfolder: C_\\app\\\nfolder: C_\\app\\bin\\\n"
           "statement: Web Media Block\n  | WEB1\n  | http://$WEBHOST$/WEB1.7zip\n"
           "statement: Install Files\n  media: " + media + "\n  | \n  | \n  | C:\\A\\\n"
           "statement: Write to Text File\n  | $EXEDIR$results.txt\n  | DONE=TRUE\n  | FALSE\n";
  }

  fs::path Build(const std::string& name, bool with_digest = true) {
    spec_.script = Script(with_digest);
    if (!with_digest) {
      // The archive without the integrity line: built once with it, then the script without.
      spec_.web_media = {{"WEB1", work_.Path() / "webdata"}};
    }
    const fs::path exe = BuildPackage(work_ / name, spec_);
    if (!with_digest) {
      spec_.web_media.clear();
      spec_.script = Script(false);
      return BuildPackage(work_ / name, spec_);
    }
    return exe;
  }

  void ExpectExtracted() {
    const fs::path d = DataFolder() / "WEB1";
    EXPECT_EQ(ReadAll(d / "0/readme.txt"), ReadAll(work_.Path() / "webdata/C_/app/readme.txt"));
    EXPECT_TRUE(ReadAll(d / "1/tool.bin") == ReadAll(work_.Path() / "webdata/C_/app/bin/tool.bin"))
        << "tool.bin differs";
    EXPECT_EQ(ReadAll(d / "notes/n.txt"), "note\r\n");
    EXPECT_TRUE(fs::exists(d / kRevision)) << "no marker";
    EXPECT_FALSE(fs::exists(DataFolder() / "WEB1.7zip")) << "the downloaded archive stays";
  }

  WorkFolder work_{"web-media"};
  PackageSpec spec_;
};

TEST_F(WebMedia, DownloadsExtractsAndASecondRunTransfersNothing) {
  const fs::path exe = Build("plain");
  WebServer server(work_.Path() / "nginx", spec_.web_out);
  const RunResult first = RunWindowsProgram(exe, {"/s", "WEBHOST=" + Host(server.fast)}, 120);
  ASSERT_EQ(first.exit_code, 0) << first.output;
  EXPECT_EQ(ReadValues(work_ / "plain/results.txt")["DONE"], "TRUE");
  ExpectExtracted();
  const size_t requests = server.Requests().size();
  EXPECT_GE(requests, 1u);
  ASSERT_EQ(RunWindowsProgram(exe, {"/s", "WEBHOST=" + Host(server.fast)}, 120).exit_code, 0);
  EXPECT_EQ(server.Requests().size(), requests) << "the complete folder was fetched again";
}

TEST_F(WebMedia, HttpPathResumesABrokenTransferFromTheNextRun) {
  spec_.base = "webresume";  // the image name that is killed
  const fs::path exe = Build("resume");
  WebServer server(work_.Path() / "nginx", spec_.web_out);
  const Env no_monikers = NoUrlMonikers();
  const fs::path partial = DataFolder() / "WEB1.7zip";
  {
    RunningProgram slow(exe, {"/s", "WEBHOST=" + Host(server.slow)}, 120);
    std::error_code ec;
    for (int i = 0; i < 400 && !(fs::exists(partial, ec) && fs::file_size(partial, ec) > 600000); ++i)
      std::this_thread::sleep_for(50ms);
    ASSERT_TRUE(fs::exists(partial, ec) && fs::file_size(partial, ec) > 600000u)
        << "the transfer did not start: " << testing::PrintToString(server.Requests());
    RunWindowsProgram("taskkill", {"/f", "/im", "webresume.exe"});
    slow.Wait();
  }
  const uintmax_t size = fs::file_size(partial);
  ASSERT_LT(size, fs::file_size(spec_.web_out / "WEB1.7zip")) << "the transfer was not broken";
  const RunResult second = RunWindowsProgram(exe, {"/s", "WEBHOST=" + Host(server.fast)}, 120);
  ASSERT_EQ(second.exit_code, 0) << second.output;
  const std::vector<std::string> requests = server.Requests();
  ASSERT_FALSE(requests.empty());
  const std::string expected_range = "range=[bytes=" + std::to_string(size - 2048) + "-]";
  EXPECT_NE(requests.back().find(" GET "), std::string::npos) << requests.back();
  EXPECT_NE(requests.back().find(" 206 "), std::string::npos) << requests.back();
  EXPECT_NE(requests.back().find(expected_range), std::string::npos) << requests.back();
  ExpectExtracted();
}

TEST_F(WebMedia, AServerIgnoringTheRangeStillGivesAGoodArchive) {
  const fs::path exe = Build("norange");
  WebServer server(work_.Path() / "nginx", spec_.web_out);
  const Env no_monikers = NoUrlMonikers();
  // A partial archive left by an earlier run.
  WriteAll(DataFolder() / "WEB1.7zip", ReadAll(spec_.web_out / "WEB1.7zip").substr(0, 100000));
  const RunResult r = RunWindowsProgram(exe, {"/s", "WEBHOST=" + Host(server.no_range)}, 120);
  ASSERT_EQ(r.exit_code, 0) << r.output;
  const std::vector<std::string> requests = server.Requests();
  ASSERT_FALSE(requests.empty());
  EXPECT_NE(requests.back().find("range=[bytes=" + std::to_string(100000 - 2048) + "-]"), std::string::npos)
      << requests.back();
  EXPECT_NE(requests.back().find(" 200 "), std::string::npos) << requests.back();
  ExpectExtracted();
}

TEST_F(WebMedia, ATamperedArchiveIsNeverExtracted) {
  const fs::path exe = Build("tampered");
  std::string archive = ReadAll(spec_.web_out / "WEB1.7zip");
  archive[archive.size() / 2] ^= 0x01;
  WriteAll(spec_.web_out / "WEB1.7zip", archive);
  WebServer server(work_.Path() / "nginx", spec_.web_out);
  for (const bool monikers : {true, false}) {
    std::unique_ptr<Env> env;
    if (!monikers) env = std::make_unique<Env>("WINEDLLOVERRIDES", "mscoree,mshtml=;urlmon=d");
    const RunResult r = RunWindowsProgram(exe, {"/s", "WEBHOST=" + Host(server.fast)}, 120);
    EXPECT_EQ(r.exit_code, kFailure) << r.output;
    EXPECT_FALSE(fs::exists(DataFolder() / "WEB1")) << "extracted";
    EXPECT_FALSE(fs::exists(DataFolder() / "WEB1.7zip")) << "kept for a resume";
    EXPECT_TRUE(ReadValues(work_ / "tampered/results.txt").empty());
  }
}

// The proxy window after a failed HTTP download: the server serves only the proxy's address,
// the proxy wants a user and password; entered in the window, the retry goes through.
TEST_F(WebMedia, ProxyWindowTakesServerPortUserAndPassword) {
  EnsureDisplay();
  const fs::path exe = Build("proxy");
  WebServer server(work_.Path() / "nginx", spec_.web_out, "127.0.0.2");
  const int proxy_port = FreePort();
  const fs::path pdir = work_.Path() / "tinyproxy";
  fs::create_directories(pdir);
  const std::string password = "pw-" + std::to_string(getpid()) + "-secret";
  std::ofstream(pdir / "tinyproxy.conf") << "Port " << proxy_port << "\nListen 127.0.0.1\nBind 127.0.0.2\n"
                                         << "Timeout 60\nMaxClients 10\nAllow 127.0.0.1\nBasicAuth ann " << password
                                         << "\nLogFile \"" << (pdir / "proxy.log").string() << "\"\nLogLevel Info\n";
  Daemon proxy({"/usr/bin/tinyproxy", "-d", "-c", (pdir / "tinyproxy.conf").string()}, {proxy_port},
               pdir / "stdout.log");
  const Env no_monikers = NoUrlMonikers();
  RunningProgram setup(exe, {"WEBHOST=" + Host(server.fast)}, 120);
  const std::string title = "Retry Download?";
  ASSERT_EQ(Driver({"wait", title, "60"}).exit_code, 0) << "no retry window";
  const RunResult window = Driver({"window", title});
  EXPECT_NE(window.output.find(" 310 290"), std::string::npos) << window.output;  // client area
  const RunResult list = Driver({"list", title});
  for (const char* text : {"Downloading of installation data from the web has failed. Would you like to try again?",
                           " Proxy Information (optional) ", "Proxy &Server:", "Proxy Pass&word:", "&Yes", "&No"})
    EXPECT_NE(list.output.find(text), std::string::npos) << text << "\n" << list.output;
  // By name: a proxy named like the server itself would be taken for no proxy.
  EXPECT_EQ(Driver({"type", title, "Server", "localhost"}).exit_code, 0);
  EXPECT_EQ(Driver({"type", title, "Port", std::to_string(proxy_port)}).exit_code, 0);
  EXPECT_EQ(Driver({"type", title, "User", "ann"}).exit_code, 0);
  EXPECT_EQ(Driver({"type", title, "Password", password}).exit_code, 0);
  Screenshot(title, work_.Path(), "web-media-proxy-retry");
  EXPECT_EQ(Driver({"click", title, "BitBtn1"}).exit_code, 0);
  const RunResult r = setup.Wait();
  ASSERT_EQ(r.exit_code, 0) << r.output << ReadAll(pdir / "proxy.log");
  ExpectExtracted();
  // The first, direct request was refused; the retry came through the proxy.
  const std::vector<std::string> requests = server.Requests();
  ASSERT_GE(requests.size(), 2u);
  EXPECT_NE(requests.front().find(" 403 "), std::string::npos) << requests.front();
  EXPECT_NE(requests.back().find(" 200 "), std::string::npos) << requests.back();
  // The password is written nowhere the setup writes.
  for (const fs::path& folder : {work_.Path() / "proxy", DataFolder(), WineTempFolder()}) {
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec); it != fs::recursive_directory_iterator(); ++it)
      if (it->is_regular_file() && it->file_size() < (16u << 20))
        EXPECT_EQ(ReadAll(it->path()).find(password), std::string::npos) << it->path();
  }
}

// A proxy that asks for an authentication the setup cannot answer (here only Passport): once
// the user gives up, the failure says so.
TEST_F(WebMedia, AProxyAskingForAnUnknownSchemeFailsSayingSo) {
  EnsureDisplay();
  const fs::path exe = Build("passport");
  TestServer proxy([](int s, const std::string&, int) {
    SendAll(s, "HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Passport srealm=test\r\n"
               "Content-Length: 0\r\nConnection: close\r\n\r\n");
    shutdown(s, SHUT_RDWR);
  });
  const Env no_monikers = NoUrlMonikers();
  RunningProgram setup(exe, {"WEBHOST=127.0.0.1:1"}, 120);
  const std::string title = "Retry Download?";
  ASSERT_EQ(Driver({"wait", title, "60"}).exit_code, 0) << "no retry window";
  EXPECT_EQ(Driver({"type", title, "Server", "localhost"}).exit_code, 0);
  EXPECT_EQ(Driver({"type", title, "Port", std::to_string(proxy.port)}).exit_code, 0);
  EXPECT_EQ(Driver({"type", title, "User", "ann"}).exit_code, 0);
  EXPECT_EQ(Driver({"type", title, "Password", "pw"}).exit_code, 0);
  EXPECT_EQ(Driver({"click", title, "BitBtn1"}).exit_code, 0);
  ASSERT_TRUE(WaitUntil([&] { return !proxy.Heads().empty(); }, 60)) << "nothing reached the proxy";
  ASSERT_EQ(Driver({"wait", title, "60"}).exit_code, 0) << "no second retry window";
  EXPECT_EQ(Driver({"click", title, "BitBtn2"}).exit_code, 0);
  ASSERT_EQ(Driver({"wait", "Corvane", "30"}).exit_code, 0) << "no error box";
  EXPECT_NE(Driver({"list", "Corvane"}).output.find("Unable to download installation data from the web: the proxy asks "
                                                    "for an authentication this setup cannot answer (it offers "
                                                    "Passport)"),
            std::string::npos)
      << Driver({"list", "Corvane"}).output;
  Driver({"keys", "Corvane", "Enter"});
  EXPECT_EQ(setup.Wait().exit_code, kFailure);
  // The proxy was asked without credentials, and was given none for a scheme the setup cannot answer.
  for (const std::string& head : proxy.Heads())
    EXPECT_EQ(head.find("Proxy-Authorization"), std::string::npos) << head;
}

// The resume window after a failed download through URL monikers, and the failure text when
// the user gives up.
TEST_F(WebMedia, ResumeWindowAndFailureText) {
  EnsureDisplay();
  const fs::path exe = Build("resume-window");
  WebServer server(work_.Path() / "nginx", spec_.web_out);
  fs::remove(spec_.web_out / "WEB1.7zip");  // 404
  RunningProgram setup(exe, {"WEBHOST=" + Host(server.fast)}, 120);
  const std::string title = "Retry Download?";
  ASSERT_EQ(Driver({"wait", title, "60"}).exit_code, 0) << "no retry window";
  EXPECT_NE(Driver({"window", title}).output.find(" 387 207"), std::string::npos);
  const RunResult list = Driver({"list", title});
  for (const char* text : {"Try to &resume the broken download?", "Download a &new copy of the data instead?",
                           "&OK", "&Cancel"})
    EXPECT_NE(list.output.find(text), std::string::npos) << text << "\n" << list.output;
  EXPECT_NE(Driver({"list", title}).output.find("Resume\tButton"), std::string::npos);
  Screenshot(title, work_.Path(), "web-media-resume-retry");
  // A new copy, then the window again with "resume" selected anew; Cancel gives up.
  EXPECT_EQ(Driver({"click", title, "NewCopy"}).exit_code, 0);
  EXPECT_NE(ControlLine(title, "NewCopy").find("\tchecked\t"), std::string::npos);
  EXPECT_EQ(Driver({"click", title, "BitBtn1"}).exit_code, 0);
  // The first window shows "new copy" checked until it goes; the second one opens with
  // "resume" checked, so that state tells the two apart whichever moment the driver looks.
  ASSERT_TRUE(WaitUntil([&] { return ControlLine(title, "Resume").find("\tchecked\t") != std::string::npos; }, 60))
      << "no second retry window with resume checked: " << ControlLine(title, "Resume");
  EXPECT_EQ(Driver({"click", title, "BitBtn2"}).exit_code, 0);
  ASSERT_EQ(Driver({"wait", "Corvane", "30"}).exit_code, 0) << "no error box";
  EXPECT_NE(Driver({"list", "Corvane"}).output.find("Unable to download installation data from the web"),
            std::string::npos);
  Driver({"keys", "Corvane", "Enter"});
  EXPECT_EQ(setup.Wait().exit_code, kFailure);
}

// The extraction window for a damaged local archive beside the setup.
TEST_F(WebMedia, ExtractionWindowForADamagedLocalArchive) {
  EnsureDisplay();
  const fs::path exe = Build("extract-window", false);
  std::string archive = ReadAll(spec_.web_out / "WEB1.7zip");
  WriteAll(work_ / "extract-window/WEB1.7zip", archive.substr(0, archive.size() / 2));  // truncated
  RunningProgram setup(exe, {"WEBHOST=127.0.0.1:1"}, 120);
  const std::string title = "Retry Extraction?";
  ASSERT_EQ(Driver({"wait", title, "60"}).exit_code, 0) << "no retry window";
  EXPECT_NE(Driver({"window", title}).output.find(" 297 200"), std::string::npos);
  const RunResult list = Driver({"list", title});
  for (const char* text : {"&Download a fresh copy of the installation data.",
                           "Try to &extract the existing download data again.",
                           "If you choose Cancel, setup will exit. Your existing download data will be preserved."})
    EXPECT_NE(list.output.find(text), std::string::npos) << text << "\n" << list.output;
  Screenshot(title, work_.Path(), "web-media-extract-retry");
  EXPECT_EQ(Driver({"click", title, "BitBtn2"}).exit_code, 0);
  ASSERT_EQ(Driver({"wait", "Corvane", "30"}).exit_code, 0) << "no error box";
  EXPECT_NE(Driver({"list", "Corvane"}).output.find("Unable to extract installation data downloaded from the web"),
            std::string::npos);
  Driver({"keys", "Corvane", "Enter"});
  EXPECT_EQ(setup.Wait().exit_code, kFailure);
  EXPECT_TRUE(fs::exists(work_ / "extract-window/WEB1.7zip")) << "the local archive was deleted";
  EXPECT_FALSE(fs::exists(DataFolder() / "WEB1"));
}

TEST_F(WebMedia, OfflineMediaAreCopiedFromTheSetupFolder) {
  WriteAll(work_.Path() / "data/offline/disk1/a.cab", "cab");
  WriteAll(work_.Path() / "data/mergemod/m.msm", "module");
  spec_.data_dir = work_.Path() / "data";
  spec_.script = Script(false, "OFFLINE\\");
  const fs::path exe = BuildPackage(work_ / "offline", spec_);
  const RunResult r = RunWindowsProgram(exe, {"/s"}, 120);
  ASSERT_EQ(r.exit_code, 0) << r.output;
  EXPECT_EQ(ReadAll(DataFolder() / "offline/disk1/a.cab"), "cab");
  EXPECT_EQ(ReadAll(DataFolder() / "m.msm"), "module");
  // Windows names ignore case: the marker lies in the folder that the copy created.
  EXPECT_TRUE(fs::exists(DataFolder() / "offline" / kRevision) || fs::exists(DataFolder() / "OFFLINE" / kRevision));
}

// A cancel confirmed while the HTTP client waits for the answer to its HEAD (the server
// accepts and never answers) ends the download at once: the request handle is closed and the
// failure shows within a second or so, not after the client's receive timeout (a minute).
TEST_F(WebMedia, ACancelIsTakenWhileTheServerKeepsSilent) {
  EnsureDisplay();
  TestServer silent([](int, const std::string&, int) {});
  const fs::path res = work_ / "res";
  fs::create_directories(res);
  CompileForm(res, "e2e_install_progress");
  fs::remove(res / "e2e_install_progress.dfm.txt");
  WriteAll(res / "e2e_install_progress.dfm.orvf", "");
  spec_.res_dir = res;
  spec_.script = Script();
  const std::string display = "statement: Display Dialog\n  | e2e_install_progress\n  | \n  | \n  | \n  | \n  | \n";
  spec_.script.insert(spec_.script.find("statement: Web Media Block"), display);
  const fs::path exe = BuildPackage(work_ / "silent-server", spec_);
  const Env no_monikers = NoUrlMonikers();
  RunningProgram setup(exe, {"WEBHOST=" + Host(silent.port)}, 120);
  const std::string page = "Progress Test - Installing";
  ASSERT_EQ(Driver({"wait", page, "60"}).exit_code, 0) << page << " did not appear";
  ASSERT_TRUE(WaitUntil([&] { return !silent.Heads().empty(); }, 60)) << "no request reached the server";
  EXPECT_EQ(silent.Heads().front().rfind("HEAD /WEB1.7zip ", 0), 0u) << silent.Heads().front();

  std::thread cancel([&] { Driver({"click", page, "CancelButton"}); });
  const bool asked = Driver({"wait", "Corvane", "30"}).exit_code == 0;
  if (asked) {
    EXPECT_EQ(Driver({"click", "Corvane", "&Yes"}).exit_code, 0);
  }
  cancel.join();
  ASSERT_TRUE(asked) << "no cancel question";
  const auto confirmed = std::chrono::steady_clock::now();
  const bool failed = WaitUntil([] {
    return Driver({"list", "Corvane"}).output.find("Unable to download installation data from the web") !=
           std::string::npos;
  }, 90);
  const auto waited = std::chrono::steady_clock::now() - confirmed;
  ASSERT_TRUE(failed) << "no failure after the cancel";
  // Generous for a busy machine, far below the receive timeout a stalled request would wait.
  EXPECT_LT(waited, 20s) << std::chrono::duration_cast<std::chrono::seconds>(waited).count() << " s";
  Driver({"keys", "Corvane", "Enter"});
  EXPECT_EQ(setup.Wait().exit_code, kFailure);
  EXPECT_EQ(silent.Heads().size(), 1u) << "a GET followed the cancelled HEAD";
}

// Where neither URL monikers nor WinHTTP can be loaded, the download fails once with a text
// that names them, instead of offering the proxy window again and again.
TEST_F(WebMedia, WithoutUrlMonikersAndWinHttpTheFailureNamesThem) {
  EnsureDisplay();
  const fs::path exe = Build("no-transport");
  const Env none("WINEDLLOVERRIDES", "mscoree,mshtml=;urlmon=d;winhttp=d");
  RunningProgram setup(exe, {"WEBHOST=127.0.0.1:1"}, 120);
  ASSERT_EQ(Driver({"wait", "Corvane", "60"}).exit_code, 0) << "no error box; the retry window is "
                                                            << Driver({"list", "Retry Download?"}).output;
  EXPECT_NE(Driver({"list", "Corvane"}).output.find("Unable to download installation data from the web: URL monikers "
                                                    "(urlmon.dll) and the HTTP client (winhttp.dll) cannot be loaded"),
            std::string::npos)
      << Driver({"list", "Corvane"}).output;
  Driver({"keys", "Corvane", "Enter"});
  EXPECT_EQ(setup.Wait().exit_code, kFailure);
  EXPECT_NE(Driver({"list", "Retry Download?"}).exit_code, 0);
}

// The first transfer through URL monikers breaks off halfway; in the resume window the user
// chooses a new copy, and the retried download asks for the whole archive (no range) and
// succeeds. The choice lasts for the run: the web media settings keep resume off.
TEST_F(WebMedia, ANewCopyStartsTheRetriedDownloadFromTheFirstByte) {
  EnsureDisplay();
  const fs::path exe = Build("new-copy");
  const std::string archive = ReadAll(spec_.web_out / "WEB1.7zip");
  TestServer server([&](int s, const std::string&, int number) {
    const std::string body = number == 1 ? archive.substr(0, archive.size() / 2) : archive;
    SendAll(s, "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nConnection: close\r\nContent-Length: " +
                   std::to_string(archive.size()) + "\r\n\r\n" + body);
    shutdown(s, SHUT_RDWR);
  });
  RunningProgram setup(exe, {"WEBHOST=" + Host(server.port)}, 120);
  const std::string title = "Retry Download?";
  ASSERT_EQ(Driver({"wait", title, "60"}).exit_code, 0)
      << "no retry window: " << testing::PrintToString(server.Heads());
  EXPECT_EQ(Driver({"click", title, "NewCopy"}).exit_code, 0);
  EXPECT_EQ(Driver({"click", title, "BitBtn1"}).exit_code, 0);
  const RunResult r = setup.Wait();
  EXPECT_EQ(r.exit_code, 0) << r.output;
  const std::vector<std::string> heads = server.Heads();
  ASSERT_EQ(heads.size(), 2u) << testing::PrintToString(heads);
  std::string retried = heads.back();
  for (char& c : retried) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_EQ(retried.rfind("get /web1.7zip ", 0), 0u) << heads.back();
  EXPECT_EQ(retried.find("\r\nrange:"), std::string::npos) << heads.back();
  ExpectExtracted();
}

}  // namespace
}  // namespace setup::wine
