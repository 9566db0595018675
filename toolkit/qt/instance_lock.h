// Where the single-instance socket lives: a folder that belongs to the user
// (by user id, not by any environment name) and that no one else can enter,
// so another user can neither take, block nor answer the lock.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace toolkit::qt {

// The user's private folder for sockets: `runtime_dir` ($XDG_RUNTIME_DIR)
// when it is a real directory owned by the user and closed to group and
// others, or else `temp`/muro-<uid>, made with mode 0700 when missing and
// used only when it passes the same check. Empty when neither does.
std::string PrivateSocketFolder(const char* runtime_dir, const std::string& temp);

// The user's cache folder's "muro" ($XDG_CACHE_HOME/muro, else
// `home`/.cache/muro), made 0700 when missing, when it passes the same check:
// where the lock goes when another user made the /tmp folder first.
std::string CacheSocketFolder(const char* cache_home, const char* home);

// The socket path for `name` in the user's private folder ($XDG_RUNTIME_DIR,
// /tmp or the cache folder); empty when there is no safe folder or the path is too long for a
// local socket. `temp` is the system's temporary folder.
std::string InstanceSocketPath(std::string_view name, const std::string& temp = "/tmp");

// Plain local sockets, so that the program needs no network library at its
// start. AskToRaise: whether a running instance listens at `path`; if so it
// is sent a request to come forward. It never waits for that instance.
// With a `file`, it is also asked to open that file (OpenRequest).
bool AskToRaise(const std::string& path, std::string_view file = {});
// A socket listening at `path`, in place of a dead instance's; -1 when none
// can be made.
int ListenForLaterStarts(const std::string& path);

// What a later start sends.
inline constexpr std::string_view kRaiseRequest = "raise\n";
// The line that hands a file over: "open ", the path's bytes in hexadecimal
// (a path may hold any byte but NUL), a line feed.
std::string OpenRequest(std::string_view file);
// The file of such a line (without its line feed); nothing for another line.
std::optional<std::string> OpenRequestFile(std::string_view line);
// The longest line a running instance reads.
inline constexpr std::size_t kLongestRequest = 2 * 4096 + 8;

}  // namespace toolkit::qt
