// The single-instance lock of the Qt back end: its folder belongs to the
// user by user id, another user can neither take, block nor answer it, and
// what a killed run leaves behind does not stop the next start.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>

#include <QCoreApplication>

#include "tests/support/qt_test_support.h"
#include "tests/support/temp_dir.h"
#include "toolkit/qt/instance_lock.h"

namespace {

namespace fs = std::filesystem;

TEST(OpenRequest, CarriesEveryByteOfAPathAndRefusesOtherLines) {
  for (const std::string file : {"/g/GAME01.SAV", "/g/Sp\xC3\xA9l 1.sav", "/a\nb\r\x7F\xFF"}) {
    const std::string line = toolkit::qt::OpenRequest(file);
    ASSERT_TRUE(line.ends_with('\n'));
    EXPECT_EQ(line.find('\n'), line.size() - 1);
    EXPECT_EQ(toolkit::qt::OpenRequestFile(std::string_view(line).substr(0, line.size() - 1)), file);
  }
  for (const char* line : {"open ", "open 2", "open 2g", "open 00", "raise", "opens 2f", "open 2F"})
    EXPECT_EQ(toolkit::qt::OpenRequestFile(line), std::nullopt) << line;
}

constexpr uid_t kOtherUid = 65534;

std::string OwnFolderIn(const fs::path& temp) {
  return (temp / ("muro-" + std::to_string(::getuid()))).string();
}

struct stat Status(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info;
}

// A folder of mode 0700 that this user owns.
fs::path PrivateFolder(const fs::path& path) {
  EXPECT_EQ(::mkdir(path.c_str(), 0700), 0) << path;
  return path;
}

// A listening socket at `path`, by hand: what a run leaves until it ends.
int Listen(const std::string& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
      ::listen(fd, 4) != 0)
    return -1;
  return fd;
}

// ---- Where the lock lives ---------------------------------------------------

// `prepare` builds the case in a temporary folder (mode 0700, ours) and gives
// $XDG_RUNTIME_DIR, if any; the folder expected is the runtime one, our own
// muro-<uid> in the temporary folder, or none.
enum class Expect { Runtime, Own, None };
struct FolderCase {
  const char* what;
  bool needs_root;  // hands a folder to another user
  std::function<std::optional<std::string>(const fs::path& temp)> prepare;
  Expect expect;
};
void PrintTo(const FolderCase& c, std::ostream* os) { *os << c.what; }

class LockFolder : public ::testing::TestWithParam<FolderCase> {};

TEST_P(LockFolder, IsTheUsersOwnAndClosedToOthersOrNone) {
  if (GetParam().needs_root && ::geteuid() != 0) GTEST_SKIP() << "needs root to chown";
  TempDir temp;
  const std::optional<std::string> runtime = GetParam().prepare(temp.path());
  const std::string own = OwnFolderIn(temp.path());
  const bool own_existed = fs::exists(fs::symlink_status(own));
  struct stat before {};
  if (own_existed) before = Status(own);

  const std::string folder =
      toolkit::qt::PrivateSocketFolder(runtime ? runtime->c_str() : nullptr, temp.path().string());

  switch (GetParam().expect) {
    case Expect::Runtime: EXPECT_EQ(folder, *runtime); break;
    case Expect::Own: EXPECT_EQ(folder, own); break;
    case Expect::None: EXPECT_EQ(folder, ""); break;
  }
  if (own_existed) {  // whatever stood there is left as it was
    const struct stat after = Status(own);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_mode, before.st_mode);
  } else if (GetParam().expect == Expect::Own) {
    EXPECT_EQ(Status(own).st_mode & 07777, 0700u);
  }
}

std::optional<std::string> NoRuntime(const fs::path&) { return std::nullopt; }

INSTANTIATE_TEST_SUITE_P(
    Cases, LockFolder,
    ::testing::Values(
        FolderCase{"PrivateRuntimeFolder", false,
                   [](const fs::path& t) { return PrivateFolder(t / "run").string(); },
                   Expect::Runtime},
        FolderCase{"NoRuntimeFolderMakesOurOwn", false, NoRuntime, Expect::Own},
        FolderCase{"RuntimeFolderMissing", false,
                   [](const fs::path& t) { return (t / "gone").string(); }, Expect::Own},
        FolderCase{"RuntimeFolderRelative", false, [](const fs::path&) { return std::string("run"); },
                   Expect::Own},
        FolderCase{"RuntimeFolderOpenToOthers", false,
                   [](const fs::path& t) {
                     const fs::path run = PrivateFolder(t / "run");
                     ::chmod(run.c_str(), 0755);
                     return run.string();
                   },
                   Expect::Own},
        FolderCase{"RuntimeFolderASymlink", false,
                   [](const fs::path& t) {
                     fs::create_directory_symlink(PrivateFolder(t / "real"), t / "run");
                     return (t / "run").string();
                   },
                   Expect::Own},
        FolderCase{"RuntimeFolderOfAnotherUser", true,
                   [](const fs::path& t) {
                     const fs::path run = PrivateFolder(t / "run");
                     EXPECT_EQ(::chown(run.c_str(), kOtherUid, kOtherUid), 0);
                     return run.string();
                   },
                   Expect::Own},
        FolderCase{"OwnFolderAlreadyThere", false,
                   [](const fs::path& t) {
                     PrivateFolder(OwnFolderIn(t));
                     return std::nullopt;
                   },
                   Expect::Own},
        FolderCase{"OwnFolderTakenByAnotherUser", true,
                   [](const fs::path& t) {
                     const fs::path own = PrivateFolder(OwnFolderIn(t));
                     EXPECT_EQ(::chown(own.c_str(), kOtherUid, kOtherUid), 0);
                     return std::nullopt;
                   },
                   Expect::None},
        FolderCase{"OwnFolderOpenToOthers", false,
                   [](const fs::path& t) {
                     const fs::path own = PrivateFolder(OwnFolderIn(t));
                     ::chmod(own.c_str(), 0777);
                     return std::nullopt;
                   },
                   Expect::None},
        FolderCase{"OwnFolderASymlink", false,
                   [](const fs::path& t) {
                     fs::create_directory_symlink(PrivateFolder(t / "real"), OwnFolderIn(t));
                     return std::nullopt;
                   },
                   Expect::None},
        FolderCase{"OwnFolderAFile", false,
                   [](const fs::path& t) {
                     std::ofstream(OwnFolderIn(t)) << "x";
                     return std::nullopt;
                   },
                   Expect::None}),
    [](const auto& info) { return std::string(info.param.what); });

// ---- Claims -----------------------------------------------------------------

// Each test claims in a runtime folder of its own, under a name of its own.
class InstanceLock : public qt_test::QtTest {
 protected:
  void SetUp() override {
    QtTest::SetUp();
    Keep("XDG_RUNTIME_DIR", runtime_.path().c_str());
    our_tmp_folder_existed_ = fs::exists(our_tmp_folder_);
  }
  void TearDown() override {
    QtTest::TearDown();
    // A claim that falls back to /tmp makes our folder there; a test leaves
    // nothing behind in /tmp.
    if (!our_tmp_folder_existed_) fs::remove_all(our_tmp_folder_);
    for (const auto& [variable, value] : kept_) {
      if (value)
        ::setenv(variable.c_str(), value->c_str(), 1);
      else
        ::unsetenv(variable.c_str());
    }
  }
  // Sets (or with nullptr, unsets) a variable until the test ends.
  void Keep(const char* variable, const char* value) {
    if (!kept_.contains(variable)) {
      const char* old = std::getenv(variable);
      kept_[variable] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value)
      ::setenv(variable, value, 1);
    else
      ::unsetenv(variable);
  }

  const std::string name_ = "MuroLockTest" + std::to_string(::getpid());
  TempDir runtime_;
  std::map<std::string, std::optional<std::string>> kept_;
  const std::string our_tmp_folder_ = "/tmp/muro-" + std::to_string(::geteuid());
  bool our_tmp_folder_existed_ = false;
};

TEST_F(InstanceLock, TheUsersNameInTheEnvironmentChangesNothing) {
  Keep("USER", nullptr);
  Keep("LOGNAME", nullptr);
  const std::string path = toolkit::qt::InstanceSocketPath(name_);
  EXPECT_EQ(path, (runtime_.path() / name_).string());
  ASSERT_TRUE(toolkit::ClaimSingleInstance(name_));

  for (const char* user : {"someone-else", "root", ""}) {
    Keep("USER", user);
    Keep("LOGNAME", user);
    EXPECT_EQ(toolkit::qt::InstanceSocketPath(name_), path) << "USER=" << user;
    EXPECT_FALSE(toolkit::ClaimSingleInstance(name_)) << "USER=" << user;
  }
}

TEST_F(InstanceLock, WhatAKilledRunLeftDoesNotStopTheNextStart) {
  const std::string path = toolkit::qt::InstanceSocketPath(name_);
  ASSERT_FALSE(path.empty());
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t run = ::fork();
  if (run == 0) {  // a run that holds the lock until it is killed
    const char ok = Listen(path) >= 0 ? 'y' : 'n';
    ::write(ready[1], &ok, 1);
    for (;;) ::pause();
  }
  char ok = 0;
  ASSERT_EQ(::read(ready[0], &ok, 1), 1);
  ::close(ready[0]);
  ::close(ready[1]);
  ::kill(run, SIGKILL);
  ::waitpid(run, nullptr, 0);
  ASSERT_EQ(ok, 'y');
  ASSERT_TRUE(fs::exists(fs::symlink_status(path))) << "the killed run left no socket";

  EXPECT_TRUE(toolkit::ClaimSingleInstance(name_));
  EXPECT_FALSE(toolkit::ClaimSingleInstance(name_)) << "the new lock does not answer";
}

// Another user who made our folder under /tmp first (here a link in its
// place) moves the lock to the cache folder, never leaves it off.
TEST_F(InstanceLock, ATakenTemporaryFolderGivesWayToTheCacheFolder) {
  Keep("XDG_RUNTIME_DIR", nullptr);
  TempDir temp;
  fs::create_directory_symlink(temp / "elsewhere", OwnFolderIn(temp.path()));
  const fs::path cache = temp / "cache";
  Keep("XDG_CACHE_HOME", cache.c_str());
  const std::string path = toolkit::qt::InstanceSocketPath("Muro", temp.path().string());
  EXPECT_EQ(path, (cache / "muro" / "Muro").string());
  EXPECT_EQ(Status(cache / "muro").st_mode & 07777, 0700u);
  EXPECT_FALSE(fs::exists(temp / "elsewhere"));
  // A cache folder that fails the check too leaves no place.
  fs::permissions(cache / "muro", fs::perms::all);
  EXPECT_EQ(toolkit::qt::InstanceSocketPath("Muro", temp.path().string()), "");
}

// No place for the socket (here a name too long for any socket path; a
// folder failing its check gives the same empty path, see LockFolder): every
// start runs, and says so once on stderr.
TEST_F(InstanceLock, WithNoPlaceForTheSocketEveryStartRunsWithoutTheLock) {
  // The cache folder is the last place tried: one of the test's, not the user's.
  TempDir cache;
  Keep("XDG_CACHE_HOME", cache.path().c_str());
  const std::string name(120, 'x');
  EXPECT_EQ(toolkit::qt::InstanceSocketPath(name), "");
  testing::internal::CaptureStderr();
  EXPECT_TRUE(toolkit::ClaimSingleInstance(name));
  EXPECT_TRUE(toolkit::ClaimSingleInstance(name));
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 2) << said;
  EXPECT_NE(said.find("without"), std::string::npos) << said;
}

// Another user's run of the same name, in its own folder under /tmp: ours
// neither reaches it nor disturbs it.
TEST_F(InstanceLock, AnotherUsersLockIsNeitherReachedNorTouched) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run as another user";
  Keep("XDG_RUNTIME_DIR", nullptr);
  const std::string theirs = "/tmp/muro-" + std::to_string(kOtherUid) + "/" + name_;
  const bool their_folder_existed = fs::exists("/tmp/muro-" + std::to_string(kOtherUid));
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t other = ::fork();
  if (other == 0) {
    // As the other user: claim, then say whether anyone knocked within 2 s.
    if (::setgid(kOtherUid) != 0 || ::setuid(kOtherUid) != 0) ::_exit(10);
    const int fd = toolkit::qt::PrivateSocketFolder(nullptr, "/tmp").empty() ? -1 : Listen(theirs);
    const char ok = fd >= 0 ? 'y' : 'n';
    ::write(ready[1], &ok, 1);
    if (fd < 0) ::_exit(11);
    pollfd knock{fd, POLLIN, 0};
    const int knocked = ::poll(&knock, 1, 2000);
    ::unlink(theirs.c_str());
    ::_exit(knocked == 0 ? 0 : 12);
  }
  char ok = 0;
  ASSERT_EQ(::read(ready[0], &ok, 1), 1);
  ::close(ready[0]);
  ::close(ready[1]);
  ASSERT_EQ(ok, 'y');
  const struct stat before = Status(theirs);

  EXPECT_NE(toolkit::qt::InstanceSocketPath(name_), theirs);
  EXPECT_TRUE(toolkit::ClaimSingleInstance(name_)) << "took the other user's run for ours";
  const struct stat after = Status(theirs);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_uid, kOtherUid);

  int status = 0;
  ::waitpid(other, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "the other user's run was reached (status " << status << ")";
  if (!their_folder_existed) fs::remove_all("/tmp/muro-" + std::to_string(kOtherUid));
}

}  // namespace
