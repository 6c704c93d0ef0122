// The HTTP client's answer to a proxy that asks for authentication: the request goes out
// without credentials; when the proxy answers 407, the client reads the schemes it offers,
// sets the proxy user and password for the strongest one it can answer and sends again.
#pragma once
#include <cstdint>
#include <string>

namespace setup {

// Authentication schemes, numbered as WinHTTP numbers them.
constexpr uint32_t kAuthSchemeBasic = 0x01;
constexpr uint32_t kAuthSchemeNtlm = 0x02;
constexpr uint32_t kAuthSchemePassport = 0x04;
constexpr uint32_t kAuthSchemeDigest = 0x08;
constexpr uint32_t kAuthSchemeNegotiate = 0x10;

constexpr int kStatusProxyAuthRequired = 407;

// The strongest scheme of `offered` that a user and password answer: Negotiate, NTLM,
// Digest, Basic, in that order; 0 when there is none among them.
uint32_t StrongestProxyScheme(uint32_t offered);
// The names of the schemes in `offered` ("Passport, Basic").
std::string AuthSchemeNames(uint32_t offered);

// One request that can be sent again on the same handle.
class ProxyAuthRequest {
 public:
  virtual ~ProxyAuthRequest() = default;
  // Sends the request and waits for the answer's headers: its status code, 0 when none came.
  virtual int Send() = 0;
  // The schemes the proxy offered in its 407 answer; false when they cannot be read.
  virtual bool OfferedProxySchemes(uint32_t& schemes) = 0;
  // Sets the proxy user and password for `scheme` on the request.
  virtual bool SetProxyCredentials(uint32_t scheme) = 0;
};

// Sends the request, and answers a 407 once with the credentials for the strongest scheme
// the proxy offers (when there is a proxy user). The final status code; a 407 that cannot be
// answered leaves its reason in `failure`.
int SendAnsweringProxy(ProxyAuthRequest& request, bool have_credentials, std::string& failure);

}  // namespace setup
