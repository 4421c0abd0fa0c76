#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "files/channel_table.h"
#include "files/paths.h"
#include "files/text_channel.h"
#include "support/channel_test_support.h"

namespace osplotm {
namespace {

using test::channel_is_open;
using test::error_of;
namespace fs = std::filesystem;

class Opening : public test::InScratchDirectory {
 protected:
  void SetUp() override { dir.write("SOURCE.BBS", "line 1\r\nline 2\r\n"); }
};

TEST_F(Opening, ChecksComeInTheirOrder) {
  // The number's range first, then the name, then the full path, then
  // channel 0 and a channel already open.
  EXPECT_EQ(error_of([] { open_input("", 256); }), error::bad_file_name_or_number);
  EXPECT_EQ(error_of([] { open_input("*.BBS", -1); }), error::bad_file_name_or_number);
  EXPECT_EQ(error_of([] { open_input("", 1); }), error::bad_file_name_or_number);
  EXPECT_EQ(error_of([] { open_input("*.BBS", 0); }), error::bad_file_name);
  EXPECT_EQ(error_of([] { open_output("ABCDEFGHI.BBS", 0); }), error::bad_file_name);
  EXPECT_EQ(error_of([] { open_input("D:SOURCE.BBS", 0); }), error::device_unavailable);
  EXPECT_EQ(error_of([] { open_input("SOURCE.BBS", 0); }), error::bad_file_name_or_number);
  open_input("SOURCE.BBS", 1);
  EXPECT_EQ(error_of([] { open_input("S?URCE.BBS", 1); }), error::bad_file_name);
  EXPECT_EQ(error_of([] { open_input("MISSING.BBS", 1); }), error::file_already_open);
  EXPECT_EQ(error_of([] { open_input("MISSING.BBS", 2); }), error::file_not_found);
  EXPECT_FALSE(channel_is_open(2));
}

TEST_F(Opening, AnOpenChannelIsLeftAsItWas) {
  open_input("SOURCE.BBS", 2);
  EXPECT_EQ(read_line(2), "line 1");
  dir.write("OTHER.TXT", "other\r\n");
  EXPECT_EQ(error_of([] { open_input("OTHER.TXT", 2); }), error::file_already_open);
  EXPECT_EQ(error_of([] { open_output("NEW.TXT", 2); }), error::file_already_open);
  EXPECT_FALSE(dir.exists("NEW.TXT"));
  ASSERT_NE(find_channel(2), nullptr);
  EXPECT_EQ(find_channel(2)->mode, ChannelMode::input);
  EXPECT_EQ(find_channel(2)->full_path, canonical_path("SOURCE.BBS").path);
  EXPECT_EQ(read_line(2), "line 2");
}

TEST_F(Opening, TwoInputsMayShareAFile) {
  open_input("SOURCE.BBS", 1);
  open_input(".\\source.bbs", 2);
  EXPECT_EQ(read_line(1), "line 1");
  EXPECT_EQ(read_line(1), "line 2");
  EXPECT_EQ(read_line(2), "line 1");
}

struct SharingCase {
  ChannelMode first;
  ChannelMode second;
};

void open_in(ChannelMode mode, const char* name, int channel) {
  switch (mode) {
    case ChannelMode::input:
      return open_input(name, channel);
    case ChannelMode::output:
      return open_output(name, channel);
    case ChannelMode::append:
      return open_append(name, channel);
  }
}

// No file is open for writing on two channels, or for writing and reading.
TEST_F(Opening, AWriterSharesItsFileWithNoOne) {
  using enum ChannelMode;
  const SharingCase refused[] = {
      {input, output},  {input, append}, {output, input},  {output, output},
      {output, append}, {append, input}, {append, output}, {append, append},
  };
  for (const auto& c : refused) {
    open_in(c.first, "SOURCE.BBS", 1);
    // The same file under another spelling of its name.
    EXPECT_EQ(error_of([&] { open_in(c.second, "source.BBS", 2); }), error::file_already_open)
        << static_cast<int>(c.first) << " then " << static_cast<int>(c.second);
    EXPECT_FALSE(channel_is_open(2));
    close_all();
    dir.write("SOURCE.BBS", "line 1\r\nline 2\r\n");
  }
}

TEST_F(Opening, TheSourceIsNotTouchedWhenOutputIsRefused) {
  open_input("SOURCE.BBS", 1);
  EXPECT_EQ(error_of([] { open_output("SOURCE.BBS", 2); }), error::file_already_open);
  EXPECT_EQ(dir.read("SOURCE.BBS"), "line 1\r\nline 2\r\n");
}

// A link names the open file under another name: it is the same file, so
// the splitter cannot empty its own source through it.
TEST_F(Opening, ALinkToAnOpenFileIsTheSameFile) {
  fs::create_hard_link(dir / "SOURCE.BBS", dir / "OSPLOT1.BBS");
  fs::create_symlink(dir / "SOURCE.BBS", dir / "OSPLOT2.BBS");
  fs::create_directory(dir / "OUT");
  fs::create_symlink(dir / "SOURCE.BBS", dir / "OUT" / "OSPLOT3.BBS");
  open_input("SOURCE.BBS", 1);
  for (const char* link : {"OSPLOT1.BBS", "OSPLOT2.BBS", "OUT\\OSPLOT3.BBS"}) {
    EXPECT_EQ(error_of([&] { open_output(link, 2); }), error::file_already_open) << link;
    EXPECT_EQ(error_of([&] { open_append(link, 2); }), error::file_already_open) << link;
  }
  open_input("OSPLOT2.BBS", 2);  // reading it twice is still allowed
  close(2);
  EXPECT_EQ(dir.read("SOURCE.BBS"), "line 1\r\nline 2\r\n");

  close_all();
  open_output("OSPLOT1.BBS", 2);
  EXPECT_EQ(error_of([] { open_input("SOURCE.BBS", 1); }), error::file_already_open);
}

TEST_F(Opening, HostNamesAreFoundWhateverTheirCase) {
  dir.write("graphs.bbs", "lower\r\n");
  EXPECT_EQ(test::lines_of_file("GRAPHS.BBS"), std::vector<Text>{"lower"});

  // An existing file is written under its own name; a new one is created
  // as the full path spells it.
  open_output("graphs.bbs", 2);
  write_line(2, "rewritten");
  close(2);
  EXPECT_EQ(dir.read("graphs.bbs"), "rewritten\r\n");
  EXPECT_FALSE(dir.exists("GRAPHS.BBS"));
  open_output("new.bbs", 2);
  close(2);
  EXPECT_TRUE(dir.exists("NEW.BBS"));

  fs::create_directory(dir / "display");
  open_output("Display\\osplot1.bbs", 2);
  close(2);
  EXPECT_TRUE(dir.exists("display/OSPLOT1.BBS"));
}

TEST_F(Opening, TheNameAsWrittenWinsThenTheFirstInByteOrder) {
  dir.write("a.txt", "lower\r\n");
  dir.write("A.txt", "mixed\r\n");
  EXPECT_EQ(test::lines_of_file("A.TXT"), std::vector<Text>{"mixed"});  // "A" < "a"
  dir.write("A.TXT", "upper\r\n");
  EXPECT_EQ(test::lines_of_file("a.txt"), std::vector<Text>{"upper"});
}

// DOS reads a name that ends in "." as the name without an extension; a host
// name that ends in "." is no DOS name and is never matched.
TEST_F(Opening, ANameEndingInADotNamesTheFileWithoutExtension) {
  dir.write("DATA", "plain\r\n");
  dir.write("OTHER.", "not a dos name\r\n");
  EXPECT_EQ(find_first("DATA."), "DATA");
  EXPECT_EQ(test::lines_of_file("data."), std::vector<Text>{"plain"});
  EXPECT_EQ(error_of([] { open_input("OTHER.", 1); }), error::file_not_found);
  open_output("NEW.", 2);
  close(2);
  EXPECT_TRUE(dir.exists("NEW"));
  EXPECT_FALSE(dir.exists("NEW."));
  EXPECT_EQ(find_first("NEW."), "NEW");
}

TEST_F(Opening, DotsAndBothSeparatorsLeadToTheSameFile) {
  fs::create_directory(dir / "sub");
  dir.write("sub/DATA.TXT", "deep\r\n");
  EXPECT_EQ(test::lines_of_file("sub/../sub/./data.txt"), std::vector<Text>{"deep"});
  test::WorkingDirectory below(dir / "sub");
  EXPECT_EQ(test::lines_of_file("..\\SUB\\DATA.TXT"), std::vector<Text>{"deep"});
  EXPECT_EQ(test::lines_of_file("../source.bbs"), (std::vector<Text>{"line 1", "line 2"}));
}

}  // namespace
}  // namespace osplotm
