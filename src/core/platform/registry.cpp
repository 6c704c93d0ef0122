/*
 * Turns a numeric root code into a RegistryRoot by its position in a table, so the table's order
 * is the mapping.
 */
#include "platform/registry.hpp"

namespace setup {

bool RegistryRootOfCode(int32_t code, RegistryRoot& root) {
  static constexpr RegistryRoot roots[] = {RegistryRoot::ClassesRoot, RegistryRoot::CurrentUser,
                                           RegistryRoot::LocalMachine, RegistryRoot::Users,
                                           RegistryRoot::CurrentConfig};
  // Keeps the index within the five entries; a rejected code leaves root untouched.
  if (code < 0 || code > 4) return false;
  root = roots[code];
  return true;
}

}  // namespace setup
