// A file held as its output by another run: the exclusive lock every output
// of the programs takes, kept for as long as the object lives.
#pragma once

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QString>

namespace kav::testing {

class held_output {
 public:
  explicit held_output(const QString& name)
      : fd_(::open(name.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666)) {
    locked_ = fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) == 0;
  }
  ~held_output() {
    if (fd_ >= 0) ::close(fd_);
  }
  held_output(const held_output&) = delete;
  held_output& operator=(const held_output&) = delete;
  bool locked() const { return locked_; }

 private:
  int fd_;
  bool locked_ = false;
};

}  // namespace kav::testing
