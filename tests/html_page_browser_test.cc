// osplotm --html opened in a real browser (headless Chromium): the page's
// screenshot has the expected colours at chosen cells, the 80 cells of a
// row lie in one row, a blinking cell holds still for a reader who asks for
// reduced motion, and the page asks for nothing outside itself. Skipped,
// with a message, only where Chromium is not installed
// (scripts/install-deps installs it).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/program_run.h"
#include "support/scratch_dir.h"

namespace osplotm::test {
namespace {

// The browser, from the PATH.
std::optional<std::filesystem::path> find_chromium() {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return std::nullopt;
  const std::string directories = path;
  for (std::size_t at = 0; at <= directories.size();) {
    std::size_t end = directories.find(':', at);
    if (end == std::string::npos) end = directories.size();
    for (const char* name : {"chromium", "chromium-browser"}) {
      const std::filesystem::path candidate =
          std::filesystem::path(directories.substr(at, end - at)) / name;
      if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    at = end + 1;
  }
  return std::nullopt;
}

// Runs the browser headless on `page` with `extra` arguments, its output
// thrown away; its exit status.
int run_chromium(const std::filesystem::path& chromium, const std::filesystem::path& profile,
                 const std::vector<std::string>& extra, const std::filesystem::path& page) {
  std::vector<std::string> arguments = {chromium.string(),
                                        "--headless",
                                        "--disable-gpu",
                                        "--disable-quic",
                                        "--no-first-run",
                                        "--disable-background-networking",
                                        "--disable-component-update",
                                        "--disable-sync",
                                        "--user-data-dir=" + profile.string()};
  if (::geteuid() == 0) arguments.push_back("--no-sandbox");  // Chromium refuses root otherwise
  arguments.insert(arguments.end(), extra.begin(), extra.end());
  arguments.push_back("file://" + page.string());
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, STDIN_FILENO);
    ::dup2(null, STDOUT_FILENO);
    ::dup2(null, STDERR_FILENO);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A PNG of 8-bit RGB or RGBA, as a browser's screenshot is: the pixels as
// RGB. Empty for anything else.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::array<std::uint8_t, 3>> pixels;
  std::array<std::uint8_t, 3> at(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * width + x];
  }
};

std::uint32_t big_endian(const std::string& bytes, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at])) << 24 |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at + 1])) << 16 |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at + 2])) << 8 |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at + 3]));
}

int paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a);
  const int pb = std::abs(p - b);
  const int pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return a;
  return pb <= pc ? b : c;
}

Image decode_png(const std::string& file) {
  Image image;
  if (file.size() < 8 || file.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return image;
  std::string compressed;
  int channels = 0;
  for (std::size_t at = 8; at + 8 <= file.size();) {
    const std::uint32_t length = big_endian(file, at);
    const std::string type = file.substr(at + 4, 4);
    const std::string data = file.substr(at + 8, length);
    if (type == "IHDR") {
      image.width = static_cast<int>(big_endian(data, 0));
      image.height = static_cast<int>(big_endian(data, 4));
      if (data[8] != 8 || data[12] != 0) return {};  // 8 bits, not interlaced
      channels = data[9] == 2 ? 3 : data[9] == 6 ? 4 : 0;
      if (channels == 0) return {};
    } else if (type == "IDAT") {
      compressed += data;
    }
    at += 12 + length;
  }
  const std::size_t stride = static_cast<std::size_t>(image.width) * channels;
  std::vector<std::uint8_t> raw((stride + 1) * image.height);
  uLongf raw_size = raw.size();
  if (::uncompress(raw.data(), &raw_size, reinterpret_cast<const Bytef*>(compressed.data()),
                   compressed.size()) != Z_OK ||
      raw_size != raw.size()) {
    return {};
  }
  std::vector<std::uint8_t> previous(stride, 0);
  std::vector<std::uint8_t> line(stride);
  for (int y = 0; y < image.height; ++y) {
    const std::uint8_t filter = raw[y * (stride + 1)];
    const std::uint8_t* in = &raw[y * (stride + 1) + 1];
    for (std::size_t i = 0; i < stride; ++i) {
      const int left = i >= static_cast<std::size_t>(channels) ? line[i - channels] : 0;
      const int up = previous[i];
      const int up_left = i >= static_cast<std::size_t>(channels) ? previous[i - channels] : 0;
      int predicted = 0;
      if (filter == 1) predicted = left;
      if (filter == 2) predicted = up;
      if (filter == 3) predicted = (left + up) / 2;
      if (filter == 4) predicted = paeth(left, up, up_left);
      line[i] = static_cast<std::uint8_t>(in[i] + predicted);
    }
    for (int x = 0; x < image.width; ++x) {
      const std::uint8_t* p = &line[static_cast<std::size_t>(x) * channels];
      image.pixels.push_back({p[0], p[1], p[2]});
    }
    previous = line;
  }
  return image;
}

using Rgb = std::array<std::uint8_t, 3>;
constexpr Rgb black = {0x00, 0x00, 0x00};
constexpr Rgb cyan = {0x00, 0xaa, 0xaa};
constexpr Rgb red = {0xaa, 0x00, 0x00};
constexpr Rgb magenta = {0xaa, 0x00, 0xaa};
constexpr Rgb blue = {0x00, 0x00, 0xaa};
constexpr Rgb yellow = {0xff, 0xff, 0x55};
constexpr Rgb light_red = {0xff, 0x55, 0x55};
constexpr Rgb green = {0x00, 0xaa, 0x00};

std::string hex(const Rgb& rgb) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", rgb[0], rgb[1], rgb[2]);
  return text;
}

// One screen whose cells are known: cyan in the top-left cell (the page has
// no other cyan), red in the last cell of row 1, magenta in the last cell of
// row 25, a yellow full block at row 5 column 10, a blinking light red one
// on blue at row 6 column 10, green background at row 12 columns 40 and 41.
std::string known_screen() {
  std::string bytes = "@CLS@@30@ @07@" + std::string(78, ' ') + "@40@ \r\n";
  for (int row = 2; row <= 4; ++row) bytes += "\r\n";
  bytes += "@0E@" + std::string(9, ' ') + "\xdb\r\n";
  bytes += "@9C@" + std::string(9, ' ') + "\xdb\r\n";
  bytes += "\x1b[12;40H@20@<&";
  bytes += "\x1b[25;80H@50@ @PAUSE@";
  return bytes;
}

// The URLs of the requests in a browser's network log, but for the
// browser's own services, which it asks whatever page it shows; each once.
std::vector<std::string> outside_requests(const std::string& events) {
  std::vector<std::string> urls;
  for (std::size_t at = events.find("\"url\":\""); at != std::string::npos;
       at = events.find("\"url\":\"", at + 1)) {
    const std::size_t start = at + 7;
    const std::string url = events.substr(start, events.find('"', start) - start);
    const std::size_t scheme_end = url.find("://");
    const std::string host =
        scheme_end == std::string::npos
            ? ""
            : url.substr(scheme_end + 3, url.find_first_of("/:?", scheme_end + 3) - scheme_end - 3);
    if (host.ends_with(".google.com") || host.ends_with(".googleapis.com")) continue;
    if (std::find(urls.begin(), urls.end(), url) == urls.end()) urls.push_back(url);
  }
  return urls;
}

class HtmlPageInBrowser : public ::testing::Test {
 protected:
  void SetUp() override {
    chromium_ = find_chromium();
    if (!chromium_) {
      GTEST_SKIP() << "chromium is not installed (scripts/install-deps installs it): the page "
                      "was not opened in a browser";
    }
    scratch_.write("KNOWN.BBS", known_screen());
    const ProgramRun run = run_without_terminal(scratch_.path(), {"--html", "KNOWN.BBS"});
    ASSERT_EQ(run.status, 0) << run.errors;
    ASSERT_EQ(run.errors, "");
    page_ = run.output;
    scratch_.write("page.html", page_);
  }

  std::optional<std::filesystem::path> chromium_;
  ScratchDir scratch_;
  std::string page_;
};

TEST_F(HtmlPageInBrowser, ShowsTheCellsInTheirColoursEightyToARow) {
  const std::filesystem::path shot = scratch_ / "shot.png";
  ASSERT_EQ(
      run_chromium(*chromium_, scratch_ / "profile",
                   {"--window-size=800,600", "--hide-scrollbars", "--force-device-scale-factor=1",
                    "--force-prefers-reduced-motion", "--screenshot=" + shot.string()},
                   scratch_ / "page.html"),
      0);
  const Image image = decode_png(read_file(shot));
  ASSERT_GT(image.width, 0) << "no screenshot, or one this reader does not read";

  // The grid's top-left corner: the first cyan pixel.
  int left = -1;
  int top = -1;
  for (int y = 0; y < image.height && top < 0; ++y) {
    for (int x = 0; x < image.width; ++x) {
      if (image.at(x, y) == cyan) {
        left = x;
        top = y;
        break;
      }
    }
  }
  ASSERT_GE(top, 0) << "no cyan cell in the screenshot";
  const auto centre = [&](int row, int column) {
    return image.at(left + (column - 1) * 9 + 4, top + (row - 1) * 16 + 8);
  };
  struct Wanted {
    int row;
    int column;
    Rgb colour;
  };
  for (const Wanted& cell :
       {Wanted{1, 1, cyan}, Wanted{1, 2, black}, Wanted{1, 79, black}, Wanted{1, 80, red},
        Wanted{2, 1, black}, Wanted{25, 80, magenta}, Wanted{25, 79, black}, Wanted{5, 10, yellow},
        Wanted{6, 10, light_red}, Wanted{6, 9, blue}, Wanted{12, 39, black}}) {
    EXPECT_EQ(hex(centre(cell.row, cell.column)), hex(cell.colour))
        << "row " << cell.row << " column " << cell.column;
  }
  // The corners of the green cells (the glyphs < and & leave them alone).
  EXPECT_EQ(hex(image.at(left + 39 * 9, top + 11 * 16)), hex(green));
  EXPECT_EQ(hex(image.at(left + 41 * 9 - 1, top + 12 * 16 - 1)), hex(green));
  // Nothing of the grid beyond column 80.
  EXPECT_EQ(hex(image.at(left + 80 * 9 + 4, top + 8)), hex(black));
}

TEST_F(HtmlPageInBrowser, AsksForNothingOutsideThePage) {
  EXPECT_NE(page_.find("<meta http-equiv=\"Content-Security-Policy\" content=\"default-src "
                       "'none'; style-src 'unsafe-inline'\">"),
            std::string::npos);
  for (const char* reference :
       {"src=", "href=", "url(", "@import", "<script", "<link", "http:", "https:"}) {
    EXPECT_EQ(page_.find(reference), std::string::npos) << reference;
  }
  // The page without its policy, so that a reference in it would go out,
  // and beside it a page with one reference, to show that the log catches
  // it.
  std::string open_page = page_;
  const std::size_t policy = open_page.find("<meta http-equiv=\"Content-Security-Policy\"");
  ASSERT_NE(policy, std::string::npos);
  open_page.erase(policy, open_page.find('\n', policy) + 1 - policy);
  scratch_.write("open.html", open_page);
  std::string referring_page = open_page;
  referring_page.insert(referring_page.find("<body>") + 6,
                        "<img src=\"http://example.invalid/picture.png\">");
  scratch_.write("referring.html", referring_page);

  const auto requests_of = [&](const std::string& page) {
    const std::filesystem::path log = scratch_ / (page + ".json");
    EXPECT_EQ(run_chromium(*chromium_, scratch_ / ("profile-" + page),
                           {"--log-net-log=" + log.string(), "--dump-dom"}, scratch_ / page),
              0);
    const std::string events = read_file(log);
    EXPECT_NE(events.find("file://" + (scratch_ / page).string()), std::string::npos)
        << "the log does not show the page";
    return outside_requests(events);
  };
  EXPECT_EQ(requests_of("open.html"), std::vector<std::string>{});
  EXPECT_EQ(requests_of("referring.html"),
            std::vector<std::string>{"http://example.invalid/picture.png"});
}

}  // namespace
}  // namespace osplotm::test
