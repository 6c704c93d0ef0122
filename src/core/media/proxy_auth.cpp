/*
 * Sends a request and, if the proxy answers 407 and credentials exist, sends it once more with
 * them. StrongestProxyScheme picks the scheme from the offered bits, and AuthSchemeNames words the
 * failure text.
 */
#include "media/proxy_auth.hpp"

#include <utility>

namespace setup {

// The order of the list decides, not the bit values: an offer of 0x0A (NTLM and Digest) gives
// NTLM. Passport is not in it, so Passport alone gives 0.
uint32_t StrongestProxyScheme(uint32_t offered) {
  for (uint32_t scheme : {kAuthSchemeNegotiate, kAuthSchemeNtlm, kAuthSchemeDigest, kAuthSchemeBasic})
    if (offered & scheme) return scheme;
  return 0;
}

std::string AuthSchemeNames(uint32_t offered) {
  const std::pair<uint32_t, const char*> names[] = {{kAuthSchemeNegotiate, "Negotiate"}, {kAuthSchemeNtlm, "NTLM"},
                                                    {kAuthSchemeDigest, "Digest"},       {kAuthSchemePassport, "Passport"},
                                                    {kAuthSchemeBasic, "Basic"}};
  std::string text;
  for (const auto& [scheme, name] : names) {
    if (!(offered & scheme)) continue;
    if (!text.empty()) text += ", ";
    text += name;
  }
  return text;
}

int SendAnsweringProxy(ProxyAuthRequest& request, bool have_credentials, std::string& failure) {
  const int status = request.Send();
  if (status != kStatusProxyAuthRequired || !have_credentials) return status;
  uint32_t offered = 0;
  // An unreadable offer is treated as an empty one and ends in the failure text below.
  if (!request.OfferedProxySchemes(offered)) offered = 0;
  const uint32_t scheme = StrongestProxyScheme(offered);
  if (scheme == 0) {
    failure = "the proxy asks for an authentication this setup cannot answer (it offers " +
              (offered ? AuthSchemeNames(offered) : std::string("no scheme the system knows")) + ")";
    return status;
  }
  if (!request.SetProxyCredentials(scheme)) {
    failure = "the proxy credentials for " + AuthSchemeNames(scheme) + " authentication cannot be set";
    return status;
  }
  // This second status is final: another 407 is returned without a reason in `failure`.
  return request.Send();
}

}  // namespace setup
