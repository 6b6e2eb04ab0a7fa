/*
 * Checks on real files and devices that an output can't overwrite an input or a file already open,
 * and that failed writes are reported. Each test gets a newly filled scratch folder. The tests
 * make an entry with new_file, open its stream themselves and send text through write_output.
 * Closing flushes what is still buffered, so an error can appear as late as that.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "engine_fixture.h"
#include "jfiles.h"
#include "jsymb.h"

namespace kav {
namespace {

namespace fs = std::filesystem;

// A scratch folder with a few files, removed after the test.
class files_test : public testing::engine_test {
 protected:
  // The process id keeps test programs that run at the same time out of each other's folder.
  fs::path dir = fs::temp_directory_path() / ("kav_files_" + std::to_string(::getpid()));

  files_test() {
    fs::create_directories(dir);
    for (const char* name : {"model.kav", "commands.cmd", "other.txt"}) touch(name);
  }
  ~files_test() override {
    // The error_code overload reports failure without throwing; an exception leaving this
    // destructor would end the program.
    std::error_code ignored;
    fs::remove_all(dir, ignored);
  }
  void touch(const std::string& name) { std::fclose(std::fopen(path(name).c_str(), "w")); }
  std::string path(const std::string& name) const { return (dir / name).string(); }
};

TEST_F(files_test, TwoNamesOfOneFileAreTheSameFile) {
  // A hard link has a path of its own, so comparing path strings would miss the match.
  fs::create_hard_link(path("other.txt"), path("link.txt"));
  const file_identity id = identity_of_path(path("other.txt"));
  ASSERT_TRUE(id.known);
  EXPECT_TRUE(same_file(id, identity_of_path((dir / "." / "other.txt").string())));
  EXPECT_TRUE(same_file(id, identity_of_path(path("link.txt"))));
  EXPECT_FALSE(same_file(id, identity_of_path(path("model.kav"))));
}

TEST_F(files_test, OnlyRegularFilesHaveAnIdentity) {
  EXPECT_FALSE(identity_of_path(path("absent.txt")).known);
  EXPECT_FALSE(identity_of_path(dir.string()).known);
  EXPECT_FALSE(identity_of_path("/dev/null").known);
  // An unknown identity matches nothing, not even the same path.
  EXPECT_FALSE(same_file(identity_of_path("/dev/null"), identity_of_path("/dev/null")));
  EXPECT_TRUE(is_directory(dir.string()));
  EXPECT_FALSE(is_directory(path("model.kav")));
}

TEST_F(files_test, AnOutputMayNotBeAnInputOrAFileAlreadyOpen) {
  reserve_file(e, identity_of_path(path("model.kav")), file_role::model);
  reserve_file(e, identity_of_path(path("commands.cmd")), file_role::commands);
  // The entry has the bare name while the stream opens the full path, so comparing full names
  // would not find the conflict below.
  const int32_t i = new_file(e, "other.txt");
  st.files[i].stream = std::fopen(path("other.txt").c_str(), "w");
  const std::string model = (dir / "." / "model.kav").string();
  EXPECT_EQ(output_conflict(e, model), "file " + model + " is the model file");
  EXPECT_EQ(output_conflict(e, path("commands.cmd")), "file " + path("commands.cmd") + " is the command file");
  EXPECT_EQ(output_conflict(e, (dir / "." / "other.txt").string()), "file already opened");
  // Neither new.txt, which doesn't exist yet, nor /dev/null has a known identity, so neither can
  // conflict.
  EXPECT_EQ(output_conflict(e, path("new.txt")), "");
  EXPECT_EQ(output_conflict(e, "/dev/null"), "");
  close_files(e);
  EXPECT_EQ(output_conflict(e, path("other.txt")), "");
}

TEST_F(files_test, AWriteErrorIsReportedOnceAndTheOutputCountsAsLost) {
  const int32_t i = new_file(e, "/dev/full");
  st.files[i].stream = std::fopen("/dev/full", "w");
  ASSERT_NE(st.files[i].stream, nullptr);
  // Writes to /dev/full fail once stdio passes the data on. A block larger than the usual stream
  // buffer makes that happen before closing.
  const std::string block(10000, 'x');
  write_output(e, st.files[i], block);
  write_output(e, st.files[i], block);
  flush_output(e, st.files[i]);
  EXPECT_TRUE(e.files.output_lost);
  close_files(e);
  EXPECT_EQ(out.lines, (std::vector<std::string>{"Error: Symb - file /dev/full: write error"}));
}

TEST_F(files_test, AnErrorFoundAtCloseIsReported) {
  const int32_t i = new_file(e, "/dev/full");
  st.files[i].stream = std::fopen("/dev/full", "w");
  write_output(e, st.files[i], "one short line\n");  // stays in the buffer
  EXPECT_TRUE(out.lines.empty());
  // Removing the entry closes its stream, and the flush this causes is the first write to reach
  // the device.
  remove_file(e, i);
  EXPECT_EQ(out.lines, (std::vector<std::string>{"Error: Symb - file /dev/full: write error"}));
  EXPECT_TRUE(e.files.output_lost);
}

TEST_F(files_test, OutputThatIsWrittenIsNotLost) {
  const int32_t i = new_file(e, "other.txt");
  st.files[i].stream = std::fopen(path("other.txt").c_str(), "w");
  write_output(e, st.files[i], "one line\n");
  // Closing first empties the buffer, so the size below counts all 9 bytes, newline included.
  close_files(e);
  EXPECT_FALSE(e.files.output_lost);
  EXPECT_TRUE(out.lines.empty());
  EXPECT_EQ(fs::file_size(path("other.txt")), 9u);
}

}  // namespace
}  // namespace kav
