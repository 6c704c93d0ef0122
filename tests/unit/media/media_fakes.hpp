// Fakes of the media layer's machine: an HTTP resource, an archive extractor and the retry
// windows, for the native tests of downloads, workers and media availability.
#pragma once
#include <algorithm>
#include <atomic>
#include <functional>
#include <deque>
#include <string>
#include <vector>

#include "base/text.hpp"
#include "project/setup_project.hpp"
#include "host_file_system.hpp"
#include "platform/media_ui.hpp"
#include "fake_setup_library.hpp"
#include "platform/web_transport.hpp"

namespace setup::testing {

// A pretend resource that answers HEAD with its length and GET with its bytes, honouring a
// range unless told not to, delivering at most `cut_after` bytes before the connection breaks.
// A request asks `cancelled` as it starts waiting for its answer, after `on_wait` ran (a cancel
// confirmed while it waits): a cancelled request has no answer.
class FakeHttp : public HttpClient {
 public:
  int gets = 0;
  std::string content;
  int head_status = 200;
  int get_status = 200;
  bool honour_range = true;
  int fail_gets = 0;  // GETs that break off before any answer
  std::function<void()> on_data;  // runs before each block is delivered
  std::function<void()> on_wait;  // runs as each request waits for its answer
  size_t cut_after = std::string::npos;
  size_t block = 1000;
  std::vector<int64_t> ranges;  // range_from of every GET
  int heads = 0;
  ProxySettings last_proxy;
  std::string missing;   // the client cannot be loaded: the component that is missing
  std::string failure;   // the client's reason given with every answer

  bool Load(std::string& what) override {
    what = missing;
    return missing.empty();
  }
  Answer Head(const std::string&, const ProxySettings& proxy, const CancelCheck& cancelled) override {
    ++heads;
    last_proxy = proxy;
    if (Cancelled(cancelled)) return {};
    return {head_status, {"Server: fake", "Content-Length: " + std::to_string(content.size())}, failure};
  }
  Answer Get(const std::string&, const ProxySettings& proxy, int64_t range_from, HttpBody& body,
             const CancelCheck& cancelled) override {
    ++gets;
    ranges.push_back(range_from);
    if (Cancelled(cancelled)) return {};
    if (fail_gets > 0) {
      --fail_gets;
      return {};
    }
    last_proxy = proxy;
    const bool ranged = range_from >= 0 && honour_range && get_status < 400;
    const int status = ranged ? 206 : get_status;
    if (!body.Begin(status)) return {};
    const std::string payload = get_status >= 400 ? "<html>error page</html>"
                                                  : content.substr(ranged ? static_cast<size_t>(range_from) : 0);
    const size_t deliver = std::min(payload.size(), cut_after);
    for (size_t at = 0; at < deliver; at += block) {
      if (on_data) on_data();
      if (!body.Data(payload.data() + at, std::min(block, deliver - at))) return {};
    }
    return {deliver < payload.size() ? 0 : status, {}, failure};
  }

 private:
  bool Cancelled(const CancelCheck& cancelled) {
    if (on_wait) on_wait();
    return cancelled && cancelled();
  }
};


// Answers the retry windows from queues (false once a queue is empty) and records them.
class FakeRetryUi : public MediaRetryUi {
 public:
  struct Answer {
    bool go_on = false;
    bool choice = true;  // resume, or fresh download
    ProxySettings proxy;
  };
  std::deque<Answer> answers;
  std::vector<std::string> shown;  // "resume", "proxy", "extract"
  std::vector<ProxySettings> proxies_shown;
  std::vector<uintptr_t> owners;

  bool AskRetryDownload(uintptr_t owner, bool& resume) override {
    Answer a = Next("resume", owner);
    if (a.go_on) resume = a.choice;
    return a.go_on;
  }
  bool AskRetryWithProxy(uintptr_t owner, ProxySettings& proxy) override {
    proxies_shown.push_back(proxy);
    Answer a = Next("proxy", owner);
    if (a.go_on) proxy = a.proxy;
    return a.go_on;
  }
  bool AskRetryExtraction(uintptr_t owner, bool& fresh) override {
    Answer a = Next("extract", owner);
    if (a.go_on) fresh = a.choice;
    return a.go_on;
  }

 private:
  Answer Next(const char* what, uintptr_t owner) {
    shown.push_back(what);
    owners.push_back(owner);
    if (answers.empty()) return {};
    Answer a = answers.front();
    answers.pop_front();
    return a;
  }
};

}  // namespace setup::testing
