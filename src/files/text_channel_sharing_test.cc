// Channels and another program that holds the same file: it holds the file
// shared for reading or alone for writing (an open file with its own lock,
// as another run of osplotm holds it). A channel that the sharing refuses
// raises 70 "Permission denied" at once, leaves its number free and the file
// as it was.
#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "doubles/forwarding_file_system.h"
#include "files/text_channel.h"
#include "platform/host_errors.h"
#include "support/channel_test_support.h"

namespace osplotm {
namespace {

using test::channel_is_open;
using test::error_of;
namespace fs = std::filesystem;

// The handles the process has open.
int open_descriptors() {
#ifdef _WIN32
  DWORD count = 0;
  ::GetProcessHandleCount(::GetCurrentProcess(), &count);
  return static_cast<int>(count);
#else
  int count = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) ++count;
  return count;
#endif
}

enum class Sharing { shared, exclusive };

// Another program's open file, with its own open-file-description lock on
// the whole file: a read lock to share it, a write lock to hold it alone.
// On Windows its share mode: reading shared with readers, writing with no one.
class OtherProgram {
 public:
#ifdef _WIN32
  OtherProgram(const fs::path& file, Sharing sharing)
      : handle_(
            ::CreateFileW(file.wstring().c_str(),
                          sharing == Sharing::shared ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE,
                          sharing == Sharing::shared ? FILE_SHARE_READ : 0, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr)) {
    EXPECT_NE(handle_, INVALID_HANDLE_VALUE);
  }
  ~OtherProgram() {
    ::CloseHandle(handle_);
  }
#else
  OtherProgram(const fs::path& file, Sharing sharing)
      : descriptor_(::open(file.c_str(), sharing == Sharing::shared ? O_RDONLY : O_RDWR)) {
    EXPECT_GE(descriptor_, 0);
    struct flock lock {};
    lock.l_type = sharing == Sharing::shared ? F_RDLCK : F_WRLCK;
    lock.l_whence = SEEK_SET;
    EXPECT_EQ(::fcntl(descriptor_, F_OFD_SETLK, &lock), 0);
  }
  ~OtherProgram() {
    ::close(descriptor_);
  }
#endif
  OtherProgram(const OtherProgram&) = delete;
  OtherProgram& operator=(const OtherProgram&) = delete;

 private:
#ifdef _WIN32
  HANDLE handle_;
#else
  int descriptor_;
#endif
};

const std::string old_text = "old text\r\n";

struct Case {
  const char* what;
  Sharing held;
  std::function<void()> open;
  int error;
};

class ChannelSharing : public test::InScratchDirectory {};

TEST_F(ChannelSharing, AFileHeldByAnotherProgramIsSharedOrRefusedAsDosSharesIt) {
  const Case cases[] = {
      {"two readers share", Sharing::shared, [] { open_input("DATA.TXT", 1); }, 0},
      {"a reader keeps output out", Sharing::shared, [] { open_output("DATA.TXT", 2); },
       error::permission_denied},
      {"a reader keeps append out", Sharing::shared, [] { open_append("DATA.TXT", 2); },
       error::permission_denied},
      {"a writer keeps input out", Sharing::exclusive, [] { open_input("DATA.TXT", 1); },
       error::permission_denied},
      {"a writer keeps output out", Sharing::exclusive, [] { open_output("DATA.TXT", 2); },
       error::permission_denied},
      {"a writer keeps append out", Sharing::exclusive, [] { open_append("DATA.TXT", 2); },
       error::permission_denied},
  };
  const int descriptors = open_descriptors();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dir.write("DATA.TXT", old_text);
    {
      OtherProgram other(dir / "DATA.TXT", c.held);
      EXPECT_EQ(error_of(c.open), c.error);
      EXPECT_EQ(channel_is_open(1) || channel_is_open(2), c.error == 0);
      close_all();
    }
    // Read once the other program let go: held alone on Windows, the file
    // can be read by no one else.
    EXPECT_EQ(dir.read("DATA.TXT"), old_text);
    EXPECT_EQ(open_descriptors(), descriptors);
  }
}

// The channels of one run share and exclude among themselves by the channel
// table's rules first; the host's sharing agrees with them.
TEST_F(ChannelSharing, TheSameFileOnTwoInputChannelsOfOneRun) {
  dir.write("DATA.TXT", old_text);
  open_input("DATA.TXT", 1);
  open_input("data.txt", 2);
  EXPECT_EQ(read_line(2), "old text");
  EXPECT_EQ(read_line(1), "old text");
  close_all();
}

// Once the other program lets go, the file opens as usual.
TEST_F(ChannelSharing, AFileLetGoOfOpensAgain) {
  dir.write("DATA.TXT", old_text);
  {
    OtherProgram other(dir / "DATA.TXT", Sharing::exclusive);
    EXPECT_EQ(error_of([] { open_output("DATA.TXT", 2); }), error::permission_denied);
  }
  open_output("DATA.TXT", 2);
  write_line(2, "new");
  close(2);
  EXPECT_EQ(dir.read("DATA.TXT"), "new\r\n");
}

// A file made by another program between the look-up and the creation is
// opened as the file that is there: held by it, the open is refused with 70
// (not taken for a file that cannot be created).
TEST_F(ChannelSharing, AFileMadeMeanwhileIsOpenedAsItIs) {
  // The other program creates the file when the channel looks for it and
  // finds it missing.
  class CreatingMeanwhile : public platform::ForwardingFileSystem {
   public:
    using ForwardingFileSystem::ForwardingFileSystem;
    std::function<void()> on_missing;
    platform::HostError status(const std::string& path, platform::EntryStatus& status) override {
      const platform::HostError failure = inner().status(path, status);
      if (platform::is_no_such_file(failure) &&
          (path.ends_with("/NEW.TXT") || path.ends_with("\\NEW.TXT")) && on_missing) {
        std::exchange(on_missing, nullptr)();
      }
      return failure;
    }
  };
  CreatingMeanwhile files(platform::file_system());
  test::InstalledFileSystem installed(files);

  files.on_missing = [&] { dir.write("NEW.TXT", old_text); };
  open_output("NEW.TXT", 2);
  write_line(2, "mine");
  close(2);
  EXPECT_EQ(dir.read("NEW.TXT"), "mine\r\n");
  fs::remove(dir / "NEW.TXT");

  std::unique_ptr<OtherProgram> other;
  files.on_missing = [&] {
    dir.write("NEW.TXT", old_text);
    other = std::make_unique<OtherProgram>(dir / "NEW.TXT", Sharing::exclusive);
  };
  EXPECT_EQ(error_of([] { open_output("NEW.TXT", 2); }), error::permission_denied);
  EXPECT_FALSE(channel_is_open(2));
  other.reset();
  EXPECT_EQ(dir.read("NEW.TXT"), old_text);
}

}  // namespace
}  // namespace osplotm
