/*
 * Drives the text channel functions into failures of the host and checks the error number raised,
 * together with what is left behind: which channels are open, what the files hold and how many
 * descriptors are in use. Real failures are made in a scratch directory, with permissions, links
 * and missing directories. Those that would spoil the test process, such as used up handles or
 * memory, run in a child. The rest are injected by a file system double, which has to be installed
 * before the calls it should meet. Tests of opening start with no channel open, tests of writing
 * with channel 2 open on OUT.TXT.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <iterator>
#include <string>

#include "doubles/faulty_file_system.h"
#include "files/paths.h"
#include "files/text_channel.h"
#include "platform/file_system.h"
#include "support/channel_test_support.h"
#include "support/forked_error.h"
#include "support/memory_exhaustion.h"

namespace osplotm {
namespace {

using platform::FileSystemCall;
using test::channel_is_open;
using test::error_in_child;
using test::error_of;
using test::exhaust_memory;
namespace fs = std::filesystem;

// The iterator holds a descriptor of its own while it counts, so the result is one too high. Only
// the comparison of two results means anything.
int open_descriptors() {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) ++count;
  return count;
}

class HostFailures : public test::InScratchDirectory {
 protected:
  void SetUp() override {
    dir.write("SOURCE.BBS", "line 1\r\nline 2\r\n");
    fs::create_directory(dir / "SUB");
  }
};

TEST_F(HostFailures, AMissingDirectoryIsPathNotFound) {
  // A file used as a directory and a wildcard in the directory part end here too. A wildcard in
  // the last part is a bad file name instead.
  for (const char* name : {"NODIR\\X.BBS", "SUB\\NODIR\\X.BBS", "SOURCE.BBS\\X.BBS", "S*\\X.BBS"}) {
    EXPECT_EQ(error_of([&] { open_input(name, 1); }), error::path_not_found) << name;
    EXPECT_EQ(error_of([&] { open_output(name, 2); }), error::path_not_found) << name;
    EXPECT_EQ(error_of([&] { open_append(name, 3); }), error::path_not_found) << name;
  }
  EXPECT_FALSE(channel_is_open(1) || channel_is_open(2) || channel_is_open(3));
}

TEST_F(HostFailures, AFileWithoutWriteBitsIsReadOnlyEvenForRoot) {
  // No write bit is left for anyone. check_existing refuses on the entry's status, before the open
  // that truncates could empty the file, so the contents read back below are unchanged.
  fs::permissions(dir / "SOURCE.BBS", fs::perms::owner_read | fs::perms::group_read);
  EXPECT_EQ(error_of([] { open_output("SOURCE.BBS", 2); }), error::path_file_access_error);
  EXPECT_EQ(error_of([] { open_append("SOURCE.BBS", 2); }), error::path_file_access_error);
  EXPECT_FALSE(channel_is_open(2));
  EXPECT_EQ(dir.read("SOURCE.BBS"), "line 1\r\nline 2\r\n");
  EXPECT_EQ(test::lines_of_file("SOURCE.BBS"), (std::vector<Text>{"line 1", "line 2"}));
}

TEST_F(HostFailures, ADirectoryIsNoFile) {
  EXPECT_EQ(error_of([] { open_input("SUB", 1); }), error::path_file_access_error);
  EXPECT_EQ(error_of([] { open_output("sub", 1); }), error::path_file_access_error);
  EXPECT_EQ(error_of([] { open_append("SUB", 1); }), error::path_file_access_error);
}

TEST_F(HostFailures, NamesTheRulesRefuse) {
  // The literal with the control character is split because \x01B would be read as one escape,
  // 0x1B.
  for (const char* name :
       {"A+B.TXT", "A,B", "A;B", "A<B", "A=B", "A>B", "A[B", "A]B", "A|B", "A\"B",
        "A\x01"
        "B",
        "C:A:B", "ABCDEFGHI.BBS", "A.B.C", ".X", "*.BBS", "SOURCE.BB?"}) {
    EXPECT_EQ(error_of([&] { open_input(name, 1); }), error::bad_file_name) << name;
    EXPECT_EQ(error_of([&] { open_output(name, 2); }), error::bad_file_name) << name;
  }
  EXPECT_EQ(error_of([] { open_output("", 2); }), error::bad_file_name_or_number);
  // The drive is refused while the full path is built, before the channel number is looked up or
  // an entry is sought on the host.
  EXPECT_EQ(error_of([] { open_output("D:\\X.TXT", 2); }), error::device_unavailable);
  EXPECT_EQ(error_of([] { open_append("z:x", 2); }), error::device_unavailable);
  // Nothing was created: only SOURCE.BBS and SUB are there.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
}

// A character device is opened like a file; /dev/full takes no byte. The
// channel is closed and freed before "Disk full" is raised.
TEST_F(HostFailures, ALinkToDevFullIsDiskFull) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  fs::create_symlink("/dev/full", dir / "FULL.TXT");
  // 600 characters overflow the 512-byte buffer, so write_line itself meets the full device. A
  // single "x" stays in the buffer until length, close or close_all sends it out.
  const std::vector<std::function<void()>> write_outs = {
      [] { write_line(2, std::string(600, 'x')); },
      [] {
        write_line(2, "x");
        length(2);
      },
      [] {
        write_line(2, "x");
        close(2);
      },
      [] {
        write_line(2, "x");
        close_all();
      },
  };
  for (const auto& write_out : write_outs) {
    // Opening number 2 again in each round works only because the failure before it freed the
    // channel.
    open_output("FULL.TXT", 2);
    EXPECT_EQ(error_of(write_out), error::disk_full);
    EXPECT_FALSE(channel_is_open(2));
  }
  // The device reports size 0, so move_to_append_position returns before it seeks or reads, and
  // the append starts at 0.
  open_append("full.txt", 2);
  EXPECT_EQ(length(2), 0);
  EXPECT_EQ(error_of([] { write_line(2, std::string(1000, 'x')); }), error::disk_full);
  EXPECT_FALSE(channel_is_open(2));
}

TEST_F(HostFailures, NoHandleLeftIsTooManyFiles) {
  // The lowered limit and the filled descriptor table end with the child. In this process they
  // would break the tests that follow.
  const int number = error_in_child([] {
    const rlimit limit{16, 16};
    ::setrlimit(RLIMIT_NOFILE, &limit);
    // Opens until the host refuses, so that no descriptor below the limit of 16 is free for
    // open_input.
    while (::open("/dev/null", O_RDONLY) >= 0) {
    }
    open_input("SOURCE.BBS", 1);
  });
  EXPECT_EQ(number, error::too_many_files);
}

TEST_F(HostFailures, ARemovedWorkingDirectoryMakesTheDriveUnavailable) {
  const std::vector<std::function<void()>> operations = {
      [] { canonical_path("X.TXT"); }, [] { open_input("X.TXT", 1); },
      [] { open_output("X.TXT", 1); }, [] { find_first("*.*"); },
      [] { remove_file("*.*"); },
  };
  const auto gone = dir / "GONE";
  for (const auto& operation : operations) {
    fs::create_directory(gone);
    const int number = error_in_child([&] {
      // _exit leaves without flushing the stdio buffers or running the exit handlers copied from
      // the parent. The operation is not run unless the directory is really gone.
      if (::chdir(gone.c_str()) != 0 || ::rmdir(gone.c_str()) != 0) ::_exit(253);
      operation();
    });
    EXPECT_EQ(number, error::device_unavailable);
    // Does nothing when the child has removed the directory. It clears up after a child that could
    // not, so that the next round can create it again.
    fs::remove(gone);
  }
}

TEST_F(HostFailures, RunningOutOfMemory) {
  if (!test::address_space_is_ours) GTEST_SKIP() << "cannot limit the address space here";
  // The same shortage has two numbers: during an open, open_in_mode turns bad_alloc into
  // out_of_memory, while a line that cannot be stored is out_of_string_space.
  EXPECT_EQ(error_in_child([] {
              exhaust_memory();
              open_input("SOURCE.BBS", 1);
            }),
            error::out_of_memory);
  dir.write("LONG.TXT", std::string(30000, 'x') + "\r\n");
  EXPECT_EQ(error_in_child([] {
              // Opened while there is still memory, so that the shortage falls on read_line and
              // not on the open.
              open_input("LONG.TXT", 1);
              exhaust_memory();
              read_line(1);
            }),
            error::out_of_string_space);
}

// One row of the fault table: `call` fails with `host_error` while `operation` runs, which must
// raise `number`. `what` labels a failed check.
struct FaultCase {
  const char* what;
  FileSystemCall call;
  platform::HostError host_error;
  std::function<void()> operation;
  int number;
};

TEST_F(HostFailures, InjectedFaultsMapOntoTheirErrors) {
  using enum FileSystemCall;
  // The log must not be empty: with size 0 the append position is found without a seek or a read,
  // and those two faults would never be met. With 5 bytes the search starts at max(0, 5 - 128) =
  // 0.
  dir.write("LOG.TXT", "old\r\n");
  const auto input = [] { open_input("SOURCE.BBS", 1); };
  const auto output = [] { open_output("SOURCE.BBS", 1); };
  // NEW.TXT must stay missing, so that these cases take the path that creates a file. The other
  // operations act on files that exist.
  const auto create = [] { open_output("NEW.TXT", 1); };
  const auto append = [] { open_append("LOG.TXT", 1); };
  // The number depends on the operation as well as on the host error: EINVAL is file_not_found for
  // input, too_many_files for output to an existing file, and path_file_access_error for append or
  // a new file.
  const FaultCase cases[] = {
      {"write-protected", open, EROFS, output, error::permission_denied},
      {"write-protected, creating", open, EROFS, create, error::permission_denied},
      {"held by another program", open, EBUSY, input, error::permission_denied},
      {"locked", open, EAGAIN, append, error::permission_denied},
      {"access refused", open, EACCES, input, error::path_file_access_error},
      {"no handle left", open, EMFILE, input, error::too_many_files},
      {"no handle left in the system", open, ENFILE, output, error::too_many_files},
      {"no room in the directory", open, ENOSPC, create, error::too_many_files},
      {"a name too long for the host", open, ENAMETOOLONG, create, error::bad_file_name},
      {"another refusal, input", open, EINVAL, input, error::file_not_found},
      {"another refusal, output", open, EINVAL, output, error::too_many_files},
      {"another refusal, append", open, EINVAL, append, error::path_file_access_error},
      {"another refusal, creating", open, EINVAL, create, error::path_file_access_error},
      {"no memory", open, ENOMEM, input, error::out_of_memory},
      {"input/output error", open, EIO, input, error::device_io_error},
      {"no medium", status, ENOMEDIUM, input, error::disk_not_ready},
      {"unknown medium", status, EMEDIUMTYPE, input, error::disk_media_error},
      {"a failing directory listing", list_directory, EIO, [] { open_input("MISSING.TXT", 1); },
       error::device_io_error},
      {"the working directory", current_directory, EACCES, input, error::device_unavailable},
      {"reading the end of a log", read, EIO, append, error::device_io_error},
      {"moving in a log", seek, EIO, append, error::device_io_error},
      {"asking a file's length", file_status, EIO, input, error::device_io_error},
  };
  const int descriptors = open_descriptors();
  install(faulty);
  for (const auto& c : cases) {
    faulty.fail(c.call, c.host_error);
    EXPECT_EQ(error_of(c.operation), c.number) << c.what;
    // Shows that the operation reached the faulty call. Without this, the same number raised by an
    // earlier check would pass.
    EXPECT_TRUE(faulty.fault_met()) << c.what;
    EXPECT_FALSE(channel_is_open(1)) << c.what;
    // When the status, seek or read fails the file is already open, and PendingHandle has to close
    // it as the error leaves open_channel.
    EXPECT_EQ(open_descriptors(), descriptors) << c.what << ": a handle was left open";
  }
  EXPECT_FALSE(dir.exists("NEW.TXT"));
}

// Refused for reading and writing but granted for writing alone: the file
// is closed again and refused.
TEST_F(HostFailures, AppendNeedsReadingAndWriting) {
  dir.write("LOG.TXT", "old\r\n");
  install(faulty);
  const int descriptors = open_descriptors();
  // The fault refuses one call, the open for reading and writing. The open for writing alone that
  // raise_refused then tries is granted and closed at once, which makes two opens and one close.
  faulty.fail(FileSystemCall::open, EACCES);
  EXPECT_EQ(error_of([] { open_append("LOG.TXT", 1); }), error::path_file_access_error);
  EXPECT_EQ(faulty.calls(FileSystemCall::open), 2);
  EXPECT_EQ(faulty.calls(FileSystemCall::close), 1);
  EXPECT_EQ(open_descriptors(), descriptors);
  EXPECT_FALSE(channel_is_open(1));
}

class WriteFailures : public test::InScratchDirectory {
 protected:
  void SetUp() override {
    // Installed before the open, so that the channel's handle comes from the double and its later
    // writes and closes can be made to fail.
    install(faulty);
    open_output("OUT.TXT", 2);
  }
};

TEST_F(WriteFailures, AShortWriteIsDiskFullAndFreesTheChannel) {
  faulty.shorten_write(100);
  EXPECT_EQ(error_of([] { write_line(2, std::string(600, 'a')); }), error::disk_full);
  EXPECT_FALSE(channel_is_open(2));
  EXPECT_EQ(dir.read("OUT.TXT"), std::string(100, 'a'));
  open_output("OUT.TXT", 2);  // the number is free again
}

TEST_F(WriteFailures, AShortWriteOfALongTextIsDiskFull) {
  write_line(2, std::string(600, 'a'));
  // The full buffer and the text that goes straight after it, one write.
  faulty.shorten_write(1000);
  EXPECT_EQ(error_of([] { write_line(2, std::string(3000, 'b')); }), error::disk_full);
  EXPECT_FALSE(channel_is_open(2));
  // The first line is 602 bytes: 512 went out and 90 waited. The shortened write took those 90,
  // 422 b's that filled the buffer and 488 more, 1000 in all. The file ends at 512 + 1000 = 1512
  // bytes, 910 of them b's.
  EXPECT_EQ(dir.read("OUT.TXT"), std::string(600, 'a') + "\r\n" + std::string(1512 - 602, 'b'));
}

TEST_F(WriteFailures, OtherRefusalsLeaveTheChannelAsItWas) {
  struct Refusal {
    platform::HostError host_error;
    int number;
  };
  for (const auto& refusal :
       {Refusal{EIO, error::device_io_error}, Refusal{EROFS, error::permission_denied},
        Refusal{EAGAIN, error::permission_denied}, Refusal{EACCES, error::path_file_access_error},
        Refusal{EINVAL, error::path_file_access_error}}) {
    // 510 characters and the line end fill the buffer exactly without sending it, so length is the
    // first call to write.
    write_line(2, std::string(510, 'a'));  // 512 bytes wait
    faulty.fail(FileSystemCall::write, refusal.host_error);
    EXPECT_EQ(error_of([] { length(2); }), refusal.number) << refusal.host_error;
    // Unlike a short write, a refused one keeps the channel and its bytes. The calls below need an
    // open channel, so the test stops here if it is gone.
    ASSERT_TRUE(channel_is_open(2));
    EXPECT_EQ(length(2), 512);  // the bytes still waited and went out now
    close(2);
    EXPECT_EQ(dir.read("OUT.TXT"), std::string(510, 'a') + "\r\n");
    // Empties the file, so that the next round counts its 512 bytes from zero.
    open_output("OUT.TXT", 2);
  }
}

TEST_F(WriteFailures, AFailingCloseStillClosesTheChannel) {
  write_line(2, "kept");
  // The waiting bytes are written before the handle is closed, so the line is in the file although
  // close raises an error.
  faulty.fail(FileSystemCall::close, EIO);
  EXPECT_EQ(error_of([] { close(2); }), error::device_io_error);
  EXPECT_FALSE(channel_is_open(2));
  EXPECT_EQ(dir.read("OUT.TXT"), "kept\r\n");

  open_output("OUT.TXT", 2);
  write_line(2, "lost");
  // Here the write inside close fails. The same error leaves the channel open when length meets
  // it, but close frees the number regardless.
  faulty.fail(FileSystemCall::write, EIO);
  EXPECT_EQ(error_of([] { close(2); }), error::device_io_error);
  EXPECT_FALSE(channel_is_open(2));
}

TEST_F(WriteFailures, CloseAllClosesEveryChannelAndRaisesTheFirstFailure) {
  open_output("B.TXT", 3);
  write_line(2, "a");
  write_line(3, "b");
  // Only one write is cut short, that of channel 2. Channel 3 is still written and closed, and the
  // error is raised after that.
  faulty.shorten_write(0);
  EXPECT_EQ(error_of([] { close_all(); }), error::disk_full);
  EXPECT_FALSE(channel_is_open(2));
  EXPECT_FALSE(channel_is_open(3));
  EXPECT_EQ(dir.read("B.TXT"), "b\r\n");
}

TEST_F(WriteFailures, CloseAllQuietlyRaisesNothing) {
  write_line(2, "a");
  faulty.fail(FileSystemCall::write, EIO);
  // Called without error_of: an error raised here would leave the test body and fail the test.
  close_all_quietly();
  EXPECT_FALSE(channel_is_open(2));
}

}  // namespace
}  // namespace osplotm
