/*
 * Decides whether a name may be opened as an output, opens it under a lock, and carries text to it
 * until it closes. Names and open streams are reduced to device and inode, then compared with the
 * reserved files and the streams of the file table. Writing, flushing and closing share one
 * failure path, which marks the engine's output as lost and sets the record's failed flag, and
 * that flag turns later writes and flushes into no-ops.
 */
#include "jfiles.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "jengine.h"
#include "jsymb.h"

namespace kav {

namespace {

file_identity identity_of(const struct stat& info) {
  if (!S_ISREG(info.st_mode)) return {};
  return {true, static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
}

std::string role_message(const std::string& name, file_role role) {
  switch (role) {
    case file_role::model: return "file " + name + " is the model file";
    case file_role::commands: return "file " + name + " is the command file";
    // An output has no wording of its own and falls through to the general message below.
    case file_role::output: break;
  }
  return "file already opened";
}

// The first failure of an output file: reported once, then the file is
// written no more.
void output_failed(engine& e, file_record& file) {
  e.files.output_lost = true;
  // close_output can arrive here for a file that failed earlier, so the flag keeps the report to
  // one.
  if (file.failed) return;
  file.failed = true;
  report_error(e, prefix_symb, write_error_message(file.name));
}

}  // namespace

file_identity identity_of_path(const std::string& name) {
  struct stat info;
  if (::stat(name.c_str(), &info) != 0) return {};
  return identity_of(info);
}

file_identity identity_of_stream(std::FILE* stream) {
  struct stat info;
  if (stream == nullptr || ::fstat(fileno(stream), &info) != 0) return {};
  return identity_of(info);
}

// Two unknown identities do not match, even with equal zero fields; this is what lets /dev/null be
// opened repeatedly.
bool same_file(const file_identity& a, const file_identity& b) {
  return a.known && b.known && a.device == b.device && a.inode == b.inode;
}

bool is_directory(const std::string& name) {
  struct stat info;
  return ::stat(name.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

void reserve_file(engine& e, const file_identity& id, file_role role) {
  if (id.known) e.files.reserved.push_back({id, role});
}

std::optional<file_role> role_of_file(const engine& e, const std::string& name) {
  const file_identity id = identity_of_path(name);
  if (!id.known) return std::nullopt;
  // Reserved files are searched first, so a file that is both the model and in the table is
  // reported as the model.
  for (const reserved_file& held : e.files.reserved)
    if (same_file(held.id, id)) return held.role;
  // The table counts from 1. An entry whose stream is closed (null) has an unknown identity and
  // matches nothing.
  for (int32_t i = 1; i <= e.st.fic_nb; ++i)
    if (same_file(identity_of_stream(e.st.files[i].stream), id)) return file_role::output;
  return std::nullopt;
}

std::string output_conflict(const engine& e, const std::string& name) {
  const std::optional<file_role> role = role_of_file(e, name);
  return role ? role_message(name, *role) : std::string();
}

std::FILE* open_exclusive_output(const std::string& name, output_opening& result) {
  // Set first, so that each early return below reports cannot_create unless the lock test changes
  // it.
  result = output_opening::cannot_create;
  // Not emptied on opening: the file belongs to another run until the lock
  // says otherwise.
  const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  struct stat info;
  const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  if (regular && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // errno is read before close, which may overwrite it.
    if (errno == EWOULDBLOCK) result = output_opening::in_use;
    ::close(fd);
    return nullptr;
  }
  // Emptied only once the lock is held. Devices and pipes skip both steps.
  if (regular && ::ftruncate(fd, 0) != 0) {
    ::close(fd);
    return nullptr;
  }
  // From here the stream owns fd: fclose closes it and so drops the lock.
  std::FILE* stream = ::fdopen(fd, "wb");
  if (stream == nullptr) {
    ::close(fd);
    return nullptr;
  }
  result = output_opening::opened;
  return stream;
}

bool output_in_use(const std::string& name) {
  // Without O_NONBLOCK, opening a named pipe would wait for a writer.
  const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info;
  bool held = false;
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
    // The lock is only a probe, and the close below releases it if it was granted. flock belongs
    // to each separate open, so a file this same process holds through open_exclusive_output also
    // counts as held.
    held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  }
  ::close(fd);
  return held;
}

std::string in_use_message(const std::string& name) {
  return "file " + name + " is in use by another run";
}

std::string write_error_message(std::string_view name) {
  std::string text = "file ";
  text.append(name).append(": write error");
  return text;
}

void write_output(engine& e, file_record& file, std::string_view text) {
  if (file.stream == nullptr || file.failed) return;
  // The stream may buffer, so a full count here does not prove the text reached the disk; a late
  // error shows at the flush or close.
  if (std::fwrite(text.data(), 1, text.size(), file.stream) != text.size()) output_failed(e, file);
}

void flush_output(engine& e, file_record& file) {
  if (file.stream == nullptr || file.failed) return;
  if (std::fflush(file.stream) != 0) output_failed(e, file);
}

void close_output(engine& e, file_record& file) {
  if (file.stream == nullptr) return;
  std::FILE* stream = file.stream;
  // Cleared before closing, since fclose ends the stream even when it fails; a second close then
  // returns at once.
  file.stream = nullptr;
  // A stream that failed before has nothing more to lose; its close still
  // releases it.
  const bool closed = std::fclose(stream) == 0;
  if (!closed) output_failed(e, file);
}

}  // namespace kav
