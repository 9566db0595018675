// What only another local user can do, done in a child process under
// nobody's user id: no user is added to the system. Needs root; a test
// skips without it.
#pragma once

#ifndef _WIN32

#include <sys/wait.h>
#include <unistd.h>

#include <functional>

inline constexpr uid_t kOtherUid = 65534;

inline bool CanActAsOtherUser() { return ::geteuid() == 0; }

// Runs `act` as the other user; true when it ran and gave true.
inline bool AsOtherUser(const std::function<bool()>& act) {
  const pid_t child = ::fork();
  if (child == 0) {
    if (::setgid(kOtherUid) != 0 || ::setuid(kOtherUid) != 0) ::_exit(10);
    ::_exit(act() ? 0 : 11);
  }
  int status = 0;
  return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

#endif  // _WIN32
