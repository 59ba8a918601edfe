/*
 * Saves each variable's prior value before changing it, so the destructor can put the environment
 * back in reverse order.
 */
#pragma once

#include <stdlib.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

// Sets or clears environment variables for one test and restores them afterwards.
class EnvGuard {
 public:
  void Set(const char* name, const char* value) {
    const char* old = getenv(name);
    // An absent variable is saved as nullopt, so restoring it unsets it instead of setting it.
    m_saved.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
    value ? setenv(name, value, 1) : unsetenv(name);
  }
  ~EnvGuard() {
    // Going in reverse means that when one name was Set twice, its earliest saved value, the true
    // original, is restored last and wins.
    for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it)
      it->second ? setenv(it->first.c_str(), it->second->c_str(), 1) : unsetenv(it->first.c_str());
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};
