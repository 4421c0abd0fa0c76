/*
 * Gives a test a directory of its own under the system's temporary directory, and a way to stand
 * in another working directory for a while. Each class undoes in its destructor what its
 * constructor did; errors are dropped there, because a destructor must not throw, while the
 * constructors and the free file functions do throw.
 */
#include "support/scratch_dir.h"

#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>

namespace osplotm::test {

namespace fs = std::filesystem;

// A name no other directory has: made or refused at once, as mkdtemp does,
// on every host.
ScratchDir::ScratchDir() {
  static std::mt19937_64 names{std::random_device{}()};
  const fs::path parent = fs::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    const fs::path candidate = parent / ("osplotm-test-" + std::to_string(names() % 1000000000));
    std::error_code failure;
    // create_directory returns false both for a name already taken and for an error, so either one
    // leads to another name, and only the hundredth refusal throws.
    if (fs::create_directory(candidate, failure)) {
      path_ = candidate;
      return;
    }
  }
  throw std::runtime_error("cannot make a scratch directory");
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  // Give back write permission first, so that read-only fixtures go too.
  for (auto it = fs::recursive_directory_iterator(path_, ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored)) {
    // permissions() follows links, so a link is passed over lest its target outside the directory
    // be changed. A directory gets its rights here before the next increment enters it.
    if (!it->is_symlink(ignored)) {
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
  }
  fs::remove_all(path_, ignored);
}

void ScratchDir::write(const std::string& name, const std::string& bytes) const {
  write_file(path_ / name, bytes);
}

std::string ScratchDir::read(const std::string& name) const {
  return read_file(path_ / name);
}

bool ScratchDir::exists(const std::string& name) const {
  std::error_code ignored;
  // symlink_status looks at the link itself, so a dangling link counts as existing.
  return fs::exists(fs::symlink_status(path_ / name, ignored));
}

WorkingDirectory::WorkingDirectory(const fs::path& dir) : previous_(fs::current_path()) {
  fs::current_path(dir);
}

WorkingDirectory::~WorkingDirectory() {
  std::error_code ignored;
  fs::current_path(previous_, ignored);
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot write " + path.string());
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace osplotm::test
