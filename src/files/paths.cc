/*
 * Turns names into full DOS paths and finds or removes the files that match them. canonical_path
 * writes the drive and, for a relative name, that drive's current directory into a PathBuilder,
 * then feeds it the name in upper case, character by character. Searching and removing both begin
 * an operation first and put the full path in the shared failure detail before the search, so that
 * an error raised later can show it.
 */
#include "files/paths.h"

#include <cstring>

#include "files/channel_table.h"
#include "files/directory_search.h"
#include "files/dos_drive.h"
#include "files/failure_detail.h"
#include "files/host_failure.h"
#include "platform/file_system.h"

namespace osplotm {

bool is_refused(char c) {
  // Where char is signed, bytes from 0x80 up would be negative and pass for control characters
  // without this cast.
  const auto code = static_cast<unsigned char>(c);
  return code < 0x20 || std::strchr("\"+,:;<=>[]|", c) != nullptr;
}

namespace {

bool is_separator(char c) {
  return c == '\\' || c == '/';
}

// Builds a full path character by character, resolving "." and ".." as each
// component ends.
class PathBuilder {
 public:
  explicit PathBuilder(const Where& where) : where_(where) {}

  void append(std::string_view text) {
    for (const char c : text) append(c);
  }

  // The limit holds while the path grows: the 130th character fails even if a later ".." would
  // have shortened the path again.
  void append(char c) {
    path_ += c;
    if (path_.size() > max_path_length) {
      failure_detail().path_too_long = true;
      raise_error(error::bad_file_name, where_);
    }
  }

  bool ends_in_separator() const { return !path_.empty() && is_separator(path_.back()); }

  // Starts the first component after the drive and directory written so far.
  void begin_component() {
    start_ = path_.size();
    kind_ = Kind::name;
    base_ = 0;
    extension_ = 0;
    in_extension_ = false;
    wildcard_ = false;
  }

  void take(char c) {
    if (is_refused(c)) raise_error(error::bad_file_name, where_);
    if (is_separator(c)) {
      // Read before end_component resets kind_. After "." or ".." the path already ends in a
      // separator, so C:\A\.\B becomes C:\A\B without a doubled one.
      const bool keep_separator = kind_ == Kind::name;
      end_component();
      if (keep_separator) append(c);
      begin_component();
    } else if (c == '.') {
      take_dot();
    } else {
      take_name_character(c);
    }
  }

  CanonicalPath finish() {
    end_component();
    return {path_, wildcard_};
  }

 private:
  enum class Kind { name, dot, dot_dot };

  void take_dot() {
    if (path_.size() == start_) {
      kind_ = Kind::dot;
    } else if (kind_ == Kind::dot) {
      kind_ = Kind::dot_dot;
    } else if (kind_ == Kind::dot_dot || in_extension_) {
      // A third dot in a row, or a second one in a name such as A.B.C.
      raise_error(error::bad_file_name, where_);
    } else {
      in_extension_ = true;
    }
    append('.');
  }

  void take_name_character(char c) {
    // Nothing may follow a leading dot but another dot or a separator, so ".BAT" is refused.
    if (kind_ != Kind::name) raise_error(error::bad_file_name, where_);
    if (in_extension_) {
      if (extension_ == 3) return;  // the fourth and later are dropped
      ++extension_;
    } else if (base_ == 8) {
      // The ninth character of a base name starts the extension by itself: LONGFILENAME becomes
      // LONGFILE.NAM, its last E dropped. A dot typed after that is refused, since in_extension_
      // is already set.
      append('.');
      in_extension_ = true;
      extension_ = 1;
    } else {
      ++base_;
    }
    append(c);
    if (c == '*' || c == '?') wildcard_ = true;
  }

  // A "." component goes with its separator; a ".." component takes the
  // component before it too, so that the path again ends after a separator.
  void end_component() {
    if (kind_ == Kind::name) return;
    path_.resize(start_);
    if (kind_ == Kind::dot_dot) {
      const std::size_t root = 2;  // the separator after "C:"
      // In C:\A\B\.. start_ is 7: the search runs back from index 5, finds the separator at 4 and
      // leaves C:\A\. In C:\.. start_ is 3, so there is no component to take and the name fails.
      if (start_ - 1 <= root) raise_error(error::bad_file_name, where_);
      path_.resize(path_.find_last_of("\\/", start_ - 2) + 1);
    }
    kind_ = Kind::name;
    wildcard_ = false;
  }

  // A reference, so the caller's Where must outlive the builder.
  const Where& where_;
  Text path_;
  std::size_t start_ = 0;
  Kind kind_ = Kind::name;
  int base_ = 0;
  int extension_ = 0;
  bool in_extension_ = false;
  bool wildcard_ = false;
};

// The full path up to and including its last separator.
std::string_view directory_part(std::string_view full_path) {
  // With no separator, npos + 1 wraps to 0 and the result is empty. The view points into the
  // argument's storage.
  return full_path.substr(0, full_path.find_last_of("\\/") + 1);
}

}  // namespace

CanonicalPath canonical_path(std::string_view name, const Where& where) {
  char drive = current_drive();
  if (name.size() >= 2 && name[1] == ':') {
    drive = upper_case(name[0]);
    name.remove_prefix(2);
  }
  if (!drive_exists(drive)) raise_error(error::device_unavailable, where);

  PathBuilder path(where);
  path.append(drive);
  path.append(':');
  // A name that starts with a separator brings the root's own: take() appends it as the end of an
  // empty component. The current directory goes in as it stands, with only the length checked.
  if (name.empty() || !is_separator(name.front())) {
    path.append('\\');
    path.append(current_directory(drive, where));
    if (!path.ends_in_separator()) path.append('\\');
  }
  path.begin_component();
  for (const char c : name) path.take(upper_case(c));
  return path.finish();
}

Text find_first(std::string_view pattern, const Where& where) {
  begin_operation("looking for", pattern);
  Text path = canonical_path(pattern, where).path;
  failure_detail().full_path = path;
  // The path ends so when the name was empty, ended in a separator, or had "." or ".." last; the
  // search then gets a pattern for its last component.
  if (is_separator(path.back())) path += "*.*";
  const auto matches = search_directory(path, SearchExtent::first_only, where);
  return matches.empty() ? Text() : matches.front().name;
}

namespace {

enum class Removal { act, ask };

// remove_file's checks of every match, then each removed, or the host asked
// whether it would remove it.
void remove_matches(std::string_view pattern, Removal removal, const Where& where) {
  begin_operation("removing", pattern);
  const Text path = canonical_path(pattern, where).path;
  failure_detail().full_path = path;
  const auto matches = search_directory(path, SearchExtent::all, where);
  if (matches.empty()) raise_error(error::file_not_found, where);

  const std::string_view directory = directory_part(path);
  // Each match is checked and dealt with before the next one is looked at, so with Removal::act an
  // error at the third leaves the first two removed.
  for (const SearchMatch& match : matches) {
    const Text full_path = Text(directory) + match.name;
    failure_detail().host_path = match.host_path;
    // Compared by path and by host identity, as one host file may be open under a different path.
    if (path_is_open(full_path, ChannelsCompared::all) ||
        host_file_is_open(match.status.identity, ChannelsCompared::all)) {
      raise_error(error::file_already_open, where);
    }
    if (!match.status.writable) {
      failure_detail().read_only = true;
      raise_error(error::path_file_access_error, where);
    }
    auto& files = platform::file_system();
    const platform::HostError failure =
        removal == Removal::act ? files.remove(match.host_path) : files.can_remove(match.host_path);
    if (failure != 0) raise_host_error(platform::HostOperation::remove, failure, where);
  }
}

}  // namespace

void remove_file(std::string_view pattern, const Where& where) {
  remove_matches(pattern, Removal::act, where);
}

void check_remove(std::string_view pattern, const Where& where) {
  remove_matches(pattern, Removal::ask, where);
}

}  // namespace osplotm
