// The screens written out: the text for a pipe, byte for byte, and the
// HTML page's cells, colours, titles and escaping.
#include "show/screen_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace osplotm {
namespace {

std::vector<FileScreens> files_of(const std::string& name, const std::string& bytes) {
  return {{name, display_screens(bytes)}};
}

// The search goes on one character after each find, so overlapping finds would count too.
std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

TEST(ScreensAsText, ColoursGlyphsAndAFormFeedBetweenScreens) {
  const auto files = files_of("A.BBS", "@CLS@@1F@A\xdb@07@ x \r\n\r\n@9C@<@PAUSE@\r\n@CLS@b");
  // The blank after x is black and dropped, while the one before it stays. The empty second row
  // gives a bare line break because the third is used. 0x9C comes out as blink (5), bright red
  // (91) on blue (44).
  EXPECT_EQ(screens_as_text(files),
            "\x1b[0;97;44mA\xe2\x96\x88\x1b[0;37;40m x\x1b[0m\n"
            "\n"
            "\x1b[0;5;91;44m<\x1b[0m\n"
            "\f\n"
            "\x1b[0;37;40mb\x1b[0m\n");
}

TEST(ScreensAsText, BlanksOnColourAreKept) {
  // Blanks at a row's end, but on background 1, which shows: they must not be trimmed.
  EXPECT_EQ(screens_as_text(files_of("A.BBS", "@10@  ")), "\x1b[0;30;44m  \x1b[0m\n");
}

TEST(ScreensAsText, FilesFollowEachOther) {
  std::vector<FileScreens> files = files_of("A.BBS", "a");
  files.push_back(files_of("B.BBS", "b").front());
  EXPECT_EQ(screens_as_text(files), "\x1b[0;37;40ma\x1b[0m\n\f\n\x1b[0;37;40mb\x1b[0m\n");
}

TEST(ScreensAsHtml, OneGridOfEightyByTwentyFiveCellsPerScreen) {
  const std::string page =
      screens_as_html(files_of("OSPLOT1.BBS", "@CLS@@9E@<&>@PAUSE@\r\n@CLS@x@PAUSE@"));
  EXPECT_EQ(occurrences(page, "<div class=\"screen\""), 2u);
  // Two screens of 80 by 25 give 4000 spans, the blank cells among them.
  EXPECT_EQ(occurrences(page, "<span class="), 2u * 80 * 25);
  EXPECT_NE(page.find("<h2>OSPLOT1.BBS, screen 1 of 2</h2>"), std::string::npos);
  EXPECT_NE(page.find("<h2>OSPLOT1.BBS, screen 2 of 2</h2>"), std::string::npos);
  EXPECT_NE(page.find("<span class=\"a9e blink\">&lt;</span><span class=\"a9e blink\">&amp;</span>"
                      "<span class=\"a9e blink\">&gt;</span>"),
            std::string::npos);
  // The rule holds the colours without the blink, which the spans above carry as a class of their
  // own.
  EXPECT_NE(page.find(".a9e{color:#ffff55;background:#0000aa}"), std::string::npos);
  EXPECT_NE(page.find("@media (prefers-reduced-motion:reduce){.blink{animation:none}}"),
            std::string::npos);
}

TEST(ScreensAsHtml, NothingOutsideThePage) {
  const std::string page = screens_as_html(files_of("A.BBS", "@CLS@x"));
  EXPECT_NE(page.find("default-src 'none'"), std::string::npos);
  // Ways in which a page could fetch something or run a script; none may appear, even with the
  // policy in place.
  for (const char* reference : {"src=", "href=", "url(", "@import", "<script", "<link"}) {
    EXPECT_EQ(page.find(reference), std::string::npos) << reference;
  }
}

TEST(HtmlEscapedName, MarkupEscapedAndOtherBytesReadAsCp437) {
  EXPECT_EQ(html_escaped_name("<a href=\"x\">&'"), "&lt;a href=&quot;x&quot;&gt;&amp;&#39;");
  // A valid two-byte sequence passes unchanged and is not read as two CP437 glyphs.
  EXPECT_EQ(html_escaped_name("caf\xc3\xa9.bbs"), "caf\xc3\xa9.bbs");
  // 0x82 cannot start a UTF-8 sequence, and 0xE9 would need two more bytes where the name ends; so
  // both are read as CP437, an e with an acute accent and a capital theta.
  EXPECT_EQ(html_escaped_name("\x82t\xe9"), "\xc3\xa9t\xce\x98");
}

}  // namespace
}  // namespace osplotm
