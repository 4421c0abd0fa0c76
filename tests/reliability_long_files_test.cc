// A configuration file of 4 GiB (its text, then a 0x1A, then the rest of the
// file, sparse): it is no empty file, so the run reads it and splits the
// source, and it is never removed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "cases/display_file_model.h"
#include "support/reliability_child_run.h"
#include "support/scratch_dir.h"

namespace osplotm::test {
namespace {

namespace fs = std::filesystem;

TEST(LongConfiguration, IsReadAndKeptNotTakenForEmpty) {
  ScratchDir directory;
  const std::string text = "GRAPHS.BBS\r\nOUT\r\n\x1A";
  const std::int64_t size = std::int64_t{1} << 32;
  const fs::path configuration = directory / "OSPLOTM.CFG";
  const int fd = ::open(configuration.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(size)), 0);
  ::close(fd);
  const std::string source = "@CLS@ one\r\n@PAUSE@\r\n@CLS@ two\r\n@PAUSE@\r\n";
  directory.write("GRAPHS.BBS", source);
  fs::create_directory(directory / "OUT");

  const ChildRun run = run_program_in_child(directory.path(), [](auto&) {});

  EXPECT_EQ(run.status, 0);
  ASSERT_TRUE(fs::exists(configuration)) << "the configuration was removed";
  EXPECT_EQ(static_cast<std::int64_t>(fs::file_size(configuration)), size);
  EXPECT_FALSE(fs::exists(directory / "OSPLOTM.ERR"));
  const ExpectedSplit split = expected_split(source);
  EXPECT_EQ(directory.read("OUT/OSPLOT1.BBS"), split.files.at(0));
  EXPECT_EQ(directory.read("OUT/OSPLOT2.BBS"), split.files.at(1));
}

}  // namespace
}  // namespace osplotm::test
