// A display file's screens under arbitrary bytes: every screen has its
// cursor on the screen and its rows counted from 0; its text for a pipe and
// its page are whole UTF-8, the page has 2,000 cells a screen and no markup
// character left bare in a cell; the findings of --check and the visible
// columns of each line come out without fault.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "show/display_findings.h"
#include "show/display_screen.h"
#include "show/screen_text.h"

namespace {

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "display_screen_fuzz: %s\n", what);
  std::abort();
}

bool whole_utf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    if (static_cast<unsigned char>(text[at]) < 0x80) {
      ++at;
    } else if (const std::size_t length = osplotm::utf8_sequence_at(text, at)) {
      at += length;
    } else {
      return false;
    }
  }
  return true;
}

std::size_t count_of(std::string_view text, std::string_view part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string_view::npos;
       at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::vector<osplotm::FileScreens> files = {{"FUZZ.BBS", osplotm::display_screens(bytes)}};
  if (files.front().screens.empty()) fail("no screen");
  for (const osplotm::DisplayScreen& screen : files.front().screens) {
    if (screen.cursor_row < 1 || screen.cursor_row > osplotm::screen_rows ||
        screen.cursor_column < 1 || screen.cursor_column > osplotm::screen_columns) {
      fail("the cursor off the screen");
    }
    if (screen.rows < 0) fail("rows below 0");
  }
  if (!whole_utf8(osplotm::screens_as_text(files))) fail("the text is no whole UTF-8");
  const std::string page = osplotm::screens_as_html(files);
  if (!whole_utf8(page)) fail("the page is no whole UTF-8");
  if (count_of(page, "<span class=") != files.front().screens.size() * 2000) {
    fail("not 2,000 cells a screen");
  }
  if (count_of(page, "\"><</span>") + count_of(page, "\">&</span>") != 0) {
    fail("a markup character bare in a cell");
  }
  osplotm::output_file_findings("OSPLOT1.BBS", bytes);
  osplotm::source_file_findings("GRAPHS.BBS", bytes);
  if (osplotm::visible_columns(bytes) < 0) fail("columns below 0");
  return 0;
}
