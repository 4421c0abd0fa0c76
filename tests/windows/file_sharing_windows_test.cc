// Windows' share modes between a run and another program, each a process of
// its own (under Wine in CI): a program that holds a file (a viewer, an
// editor, another run) while osplotm.exe runs, with the run's status and
// files; and a run's own opens holding a file while another program tries
// it, let in or refused.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "cases/check_outcome.h"
#include "cases/texts.h"
#include "platform/host.h"
#include "support/scratch_dir.h"

namespace osplotm::test {
namespace {

namespace fs = std::filesystem;

// A path of the build as Windows reaches it: Wine gives the host's "/" the
// drive Z:.
std::wstring windows_path(std::string path) {
  if (path.starts_with("/")) path = "Z:" + path;
  std::replace(path.begin(), path.end(), '/', '\\');
  return fs::path(path).wstring();
}

// Runs the command in `directory`, standard output into `output` (when
// given), and gives its exit status.
DWORD run(const std::wstring& command, const fs::path& directory, const fs::path& output = {}) {
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  HANDLE out = INVALID_HANDLE_VALUE;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  if (!output.empty()) {
    out = ::CreateFileW(output.wstring().c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherited,
                        CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(out, INVALID_HANDLE_VALUE);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = ::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      &inherited, OPEN_EXISTING, 0, nullptr);
    startup.hStdOutput = out;
    startup.hStdError = out;
  }
  std::wstring line = command;
  PROCESS_INFORMATION process{};
  const BOOL started = ::CreateProcessW(nullptr, line.data(), nullptr, nullptr, !output.empty(), 0,
                                        nullptr, directory.wstring().c_str(), &startup, &process);
  if (!output.empty()) {
    ::CloseHandle(out);
    ::CloseHandle(startup.hStdInput);
  }
  EXPECT_TRUE(started) << "cannot start: " << ::GetLastError();
  if (!started) return 0xFFFFFFFF;
  EXPECT_EQ(::WaitForSingleObject(process.hProcess, 120000), WAIT_OBJECT_0);
  DWORD status = 0xFFFFFFFF;
  ::GetExitCodeProcess(process.hProcess, &status);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  return status;
}

// A program holding a file: its access and its share mode.
struct Holder {
  const char* access;  // "r", "w", "rw"
  const char* share;   // of "r", "w", "d"; "-" for none
};

DWORD access_of(const Holder& holder) {
  return (std::string_view(holder.access).find('r') != std::string_view::npos ? GENERIC_READ : 0) |
         (std::string_view(holder.access).find('w') != std::string_view::npos ? GENERIC_WRITE : 0);
}

DWORD share_of(const Holder& holder) {
  const std::string_view share(holder.share);
  return (share.find('r') != share.npos ? FILE_SHARE_READ : 0) |
         (share.find('w') != share.npos ? FILE_SHARE_WRITE : 0) |
         (share.find('d') != share.npos ? FILE_SHARE_DELETE : 0);
}

// The holders of the tables, by what they are.
constexpr Holder viewer_sharing_all{"r", "rwd"};
constexpr Holder viewer_sharing_writing{"r", "rw"};
constexpr Holder reader_denying_writers{"r", "r"};  // also another run's input
constexpr Holder reader_sharing_nothing{"r", "-"};
constexpr Holder writer_sharing_all{"w", "rwd"};
constexpr Holder other_runs_output{"w", "r"};
constexpr Holder other_runs_append{"rw", "r"};

const std::string screen_1 = "@CLS@first\r\n@PAUSE@\r\n";
const std::string screen_2 = "@CLS@second\r\n@PAUSE@\r\n";
const std::string old_text = "old text\r\n";

struct HeldDuringRun {
  const char* name;
  const char* held;  // the file the other program holds
  Holder holder;
  DWORD status;  // the run's
  friend void PrintTo(const HeldDuringRun& row, std::ostream* out) { *out << row.name; }
};

class HeldWhileTheRunGoes : public ::testing::TestWithParam<HeldDuringRun> {};

// The run splits GRAPHS.BBS into OUT\OSPLOT1.BBS and OUT\OSPLOT2.BBS, which
// hold older screens; a run that finds no source appends to OSPLOTM.ERR.
// osplotm --check, run before it with the file held the same way, says so.
TEST_P(HeldWhileTheRunGoes, TheRunEndsAsTheShareModesSay) {
  const HeldDuringRun& row = GetParam();
  ScratchDir dir;
  const bool logs = std::string_view(row.held) == "OSPLOTM.ERR";
  dir.write("OSPLOTM.CFG", logs ? "NONE.BBS\r\nOUT\r\n" : "GRAPHS.BBS\r\nOUT\r\n");
  dir.write("GRAPHS.BBS", screen_1 + screen_2);
  fs::create_directory(dir / "OUT");
  dir.write("OUT\\OSPLOT1.BBS", old_text);
  dir.write("OUT\\OSPLOT2.BBS", old_text);
  dir.write("OSPLOTM.ERR", old_text);

  const HANDLE held =
      ::CreateFileW((dir / row.held).wstring().c_str(), access_of(row.holder), share_of(row.holder),
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE) << ::GetLastError();
  // --check first, held as the run will be: it tells the run's class (2 for
  // a failure) and changes nothing.
  const DWORD checked =
      run(L"\"" + windows_path(OSPLOTM_BINARY) + L"\" --check", dir.path(), dir / "CHECK.TXT");
  const std::string plan = dir.read("CHECK.TXT");
  EXPECT_EQ(checked, row.status == 0 ? 0u : 2u) << plan;
  if (row.status != 0) {
    EXPECT_NE(plan.find(check_failure_outcome(static_cast<int>(row.status))), std::string::npos)
        << plan;
  }
  for (const char* name : {"OUT\\OSPLOT1.BBS", "OUT\\OSPLOT2.BBS", "OSPLOTM.ERR"}) {
    // The file held may be closed to this process too.
    if (std::string_view(name) != row.held) {
      EXPECT_EQ(dir.read(name), old_text) << name;
    }
  }
  const DWORD status =
      run(L"\"" + windows_path(OSPLOTM_BINARY) + L"\"", dir.path(), dir / "STDOUT.TXT");
  ::CloseHandle(held);

  EXPECT_EQ(status, row.status) << dir.read("STDOUT.TXT");
  const std::string output = dir.read("STDOUT.TXT");
  const std::string log = dir.read("OSPLOTM.ERR");
  switch (row.status) {
    case 0:
      EXPECT_EQ(dir.read("OUT\\OSPLOT1.BBS"), screen_1);
      EXPECT_EQ(dir.read("OUT\\OSPLOT2.BBS"), screen_2);
      EXPECT_EQ(log, old_text);
      break;
    case 1:
      EXPECT_TRUE(log.starts_with(old_text) && log.size() > old_text.size()) << log;
      EXPECT_EQ(output.find(texts::permission_denied), std::string::npos) << output;
      break;
    default:
      EXPECT_NE(output.find(texts::permission_denied), std::string::npos) << output;
      // The file held is as it was; a screen written before is whole.
      EXPECT_EQ(dir.read(row.held),
                row.held == std::string_view("GRAPHS.BBS") ? screen_1 + screen_2 : old_text);
      if (std::string_view(row.held) == "OUT\\OSPLOT2.BBS") {
        EXPECT_EQ(dir.read("OUT\\OSPLOT1.BBS"), screen_1);
      }
      if (std::string_view(row.held) == "GRAPHS.BBS") {
        EXPECT_EQ(dir.read("OUT\\OSPLOT1.BBS"), old_text);
      }
      if (!logs) {
        EXPECT_EQ(log, old_text);
      }
  }
  EXPECT_EQ(dir.read("GRAPHS.BBS"), screen_1 + screen_2);
}

INSTANTIATE_TEST_SUITE_P(
    Table, HeldWhileTheRunGoes,
    ::testing::Values(
        // An output the run writes.
        HeldDuringRun{"OutputViewerSharingAll", "OUT\\OSPLOT2.BBS", viewer_sharing_all, 0},
        HeldDuringRun{"OutputViewerSharingWriting", "OUT\\OSPLOT2.BBS", viewer_sharing_writing, 0},
        HeldDuringRun{"OutputReaderDenyingWriters", "OUT\\OSPLOT2.BBS", reader_denying_writers,
                      255},
        HeldDuringRun{"OutputReaderSharingNothing", "OUT\\OSPLOT2.BBS", reader_sharing_nothing,
                      255},
        HeldDuringRun{"OutputAnotherWriter", "OUT\\OSPLOT2.BBS", writer_sharing_all, 255},
        HeldDuringRun{"OutputAnotherRunsOutput", "OUT\\OSPLOT2.BBS", other_runs_output, 255},
        // The source the run reads.
        HeldDuringRun{"SourceViewerSharingWriting", "GRAPHS.BBS", viewer_sharing_writing, 0},
        HeldDuringRun{"SourceAnotherRunsInput", "GRAPHS.BBS", reader_denying_writers, 0},
        HeldDuringRun{"SourceReaderSharingNothing", "GRAPHS.BBS", reader_sharing_nothing, 255},
        HeldDuringRun{"SourceAnotherWriter", "GRAPHS.BBS", writer_sharing_all, 255},
        HeldDuringRun{"SourceAnotherRunsOutput", "GRAPHS.BBS", other_runs_output, 255},
        // The log the notice appends to.
        HeldDuringRun{"LogViewerSharingAll", "OSPLOTM.ERR", viewer_sharing_all, 1},
        HeldDuringRun{"LogReaderDenyingWriters", "OSPLOTM.ERR", reader_denying_writers, 255},
        HeldDuringRun{"LogAnotherRunsAppend", "OSPLOTM.ERR", other_runs_append, 255}),
    [](const auto& info) { return std::string(info.param.name); });

struct TriedWhileHeld {
  Holder other;
  bool input_lets_in;
  bool output_lets_in;  // and an append
};

// The run's opens hold the file while another program tries it.
TEST(HeldByTheRun, AnotherProgramIsLetInOrRefusedAsTheShareModesSay) {
  ScratchDir dir;
  dir.write("DATA", old_text);
  const std::wstring data = (dir / "DATA").wstring();
  const std::unique_ptr<platform::FileSystem> host = platform::new_host_file_system();
  platform::FileSystem& files = *host;
  for (const TriedWhileHeld row : {TriedWhileHeld{viewer_sharing_all, true, true},
                                   TriedWhileHeld{viewer_sharing_writing, true, true},
                                   TriedWhileHeld{reader_denying_writers, true, false},
                                   TriedWhileHeld{reader_sharing_nothing, false, false},
                                   TriedWhileHeld{writer_sharing_all, false, false},
                                   TriedWhileHeld{other_runs_output, false, false},
                                   TriedWhileHeld{other_runs_append, false, false}}) {
    for (const platform::OpenMode mode :
         {platform::OpenMode::read, platform::OpenMode::truncate_write,
          platform::OpenMode::read_write}) {
      const bool input = mode == platform::OpenMode::read;
      SCOPED_TRACE(std::string(input ? "input" : "output or append") + " held; other " +
                   row.other.access + " sharing " + row.other.share);
      int handle = -1;
      ASSERT_EQ(files.open((dir / "DATA").string(), mode, handle), 0);
      const DWORD status =
          run(L"\"" + windows_path(FILE_OPENER) + L"\" \"" + data + L"\" " +
                  fs::path(row.other.access).wstring() + L" " + fs::path(row.other.share).wstring(),
              dir.path());
      EXPECT_EQ(files.close(handle), 0);
      const bool let_in = input ? row.input_lets_in : row.output_lets_in;
      EXPECT_EQ(status, let_in ? DWORD{0} : DWORD{ERROR_SHARING_VIOLATION});
    }
  }
}

}  // namespace
}  // namespace osplotm::test
