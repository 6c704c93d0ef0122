// The HTTP client's answer to a proxy that asks for authentication, over a fake request: the
// first send carries no credentials; a 407 is answered once, by the strongest scheme offered.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "media/proxy_auth.hpp"

namespace setup {
namespace {

// A proxy that answers 407 offering `offered` until credentials are set (when it `asks`),
// then `granted`.
class FakeProxyRequest : public ProxyAuthRequest {
 public:
  bool asks = true;
  uint32_t offered = 0;
  int granted = 200;
  // When false, OfferedProxySchemes reports failure although it still fills in the mask, so a
  // caller has to heed the return value and not the mask alone.
  bool schemes_readable = true;
  std::vector<std::string> log;  // "send", "schemes", "credentials N"

  int Send() override {
    log.push_back("send");
    // A zero scheme_ means no credentials yet, so an asking proxy gives 407. After
    // SetProxyCredentials with a nonzero scheme the result is `granted`, whichever scheme was set;
    // setting `granted` to 407 therefore plays a proxy that refuses them.
    return asks && !scheme_ ? kStatusProxyAuthRequired : granted;
  }
  bool OfferedProxySchemes(uint32_t& schemes) override {
    log.push_back("schemes");
    schemes = offered;
    return schemes_readable;
  }
  bool SetProxyCredentials(uint32_t scheme) override {
    log.push_back("credentials " + std::to_string(scheme));
    scheme_ = scheme;
    return true;
  }

 private:
  uint32_t scheme_ = 0;
};

TEST(ProxyAuth, TheStrongestOfferedSchemeIsAnswered) {
  struct Case {
    uint32_t offered;
    // Zero means that nothing offered can be answered, and selects the branch below that expects
    // no second send. Passport alone gives 0, while Passport with Basic gives Basic.
    uint32_t chosen;
  } cases[] = {
      {kAuthSchemeBasic, kAuthSchemeBasic},
      {kAuthSchemeBasic | kAuthSchemeDigest, kAuthSchemeDigest},
      {kAuthSchemeBasic | kAuthSchemeDigest | kAuthSchemeNtlm, kAuthSchemeNtlm},
      {kAuthSchemeBasic | kAuthSchemeNtlm | kAuthSchemeNegotiate, kAuthSchemeNegotiate},
      {kAuthSchemePassport | kAuthSchemeBasic, kAuthSchemeBasic},
      {kAuthSchemePassport, 0},
      {0, 0},
  };
  for (const Case& c : cases) {
    // The choice is checked by itself first, then through a whole exchange, so a failure shows
    // which of the two went wrong.
    EXPECT_EQ(StrongestProxyScheme(c.offered), c.chosen) << c.offered;
    FakeProxyRequest request;
    request.offered = c.offered;
    std::string failure;
    const int status = SendAnsweringProxy(request, true, failure);
    if (c.chosen == 0) {
      EXPECT_EQ(status, 407) << c.offered;
      // The log ends after the query: without a usable scheme no credentials are set and the
      // request is not repeated.
      EXPECT_EQ(request.log, (std::vector<std::string>{"send", "schemes"})) << c.offered;
    } else {
      EXPECT_EQ(status, 200) << c.offered;
      EXPECT_EQ(request.log, (std::vector<std::string>{"send", "schemes", "credentials " + std::to_string(c.chosen),
                                                       "send"}))
          << c.offered;
      EXPECT_EQ(failure, "") << c.offered;
    }
  }
}

TEST(ProxyAuth, AProxyOfferingNoSchemeWeAnswerFailsWithAText) {
  FakeProxyRequest request;
  request.offered = kAuthSchemePassport;
  std::string failure;
  EXPECT_EQ(SendAnsweringProxy(request, true, failure), 407);
  EXPECT_EQ(failure, "the proxy asks for an authentication this setup cannot answer (it offers Passport)");

  FakeProxyRequest unreadable;
  unreadable.offered = kAuthSchemeBasic;
  unreadable.schemes_readable = false;
  // `failure` still holds the Passport text from the call above, so the next check also proves
  // that the text is replaced.
  EXPECT_EQ(SendAnsweringProxy(unreadable, true, failure), 407);
  EXPECT_EQ(failure,
            "the proxy asks for an authentication this setup cannot answer (it offers no scheme the system knows)");
}

TEST(ProxyAuth, NoCredentialsAreSentUnaskedOrWithoutAUser) {
  FakeProxyRequest open;  // a proxy that asks for nothing
  open.asks = false;
  std::string failure;
  EXPECT_EQ(SendAnsweringProxy(open, true, failure), 200);
  // Without a 407 the schemes are not even queried.
  EXPECT_EQ(open.log, std::vector<std::string>{"send"});

  FakeProxyRequest asking;
  asking.offered = kAuthSchemeBasic;
  EXPECT_EQ(SendAnsweringProxy(asking, false, failure), 407);  // no user: nothing to answer with
  EXPECT_EQ(asking.log, std::vector<std::string>{"send"});
  // Having no user leaves the text empty, unlike an offer that cannot be answered, though both
  // return 407.
  EXPECT_EQ(failure, "");
}

TEST(ProxyAuth, RefusedCredentialsAreNotSentAgain) {
  FakeProxyRequest request;
  request.offered = kAuthSchemeBasic;
  request.granted = kStatusProxyAuthRequired;  // wrong password
  std::string failure;
  EXPECT_EQ(SendAnsweringProxy(request, true, failure), 407);
  // The 1 is the value of kAuthSchemeBasic. The second 407 is returned as it is: another round
  // would add a further "schemes" or "send" to the log.
  EXPECT_EQ(request.log, (std::vector<std::string>{"send", "schemes", "credentials 1", "send"}));
}

}  // namespace
}  // namespace setup
