#include "platform/os/process.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/os/clock.h"
#include "platform/os/files.h"
#include "platform/os/native_path.h"
#include "test_folder.h"

namespace {

// Sets an environment variable for the duration of a test.
struct EnvVar {
  EnvVar(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~EnvVar() {
    if (old_) ::setenv(name_, old_->c_str(), 1);
    else ::unsetenv(name_);
  }
  const char* name_;
  std::optional<std::string> old_;
};

void WriteScript(const std::string& path, const std::string& text) {
  std::ofstream(path) << text;
  ::chmod(path.c_str(), 0755);
}

// Waits for a file that a detached child writes: a minute at most, far more
// than a loaded machine takes to start a shell.
std::optional<std::string> AwaitFile(const std::string& path) {
  const int64_t until = os::SteadyMillis() + 60000;
  do {
    auto got = os::ReadWholeFile(path);
    if (got && !got->empty() && got->back() == '\n') return got;
    os::SleepMillis(10);
  } while (os::SteadyMillis() < until);
  return std::nullopt;
}

}  // namespace

// Every byte a shell would interpret reaches the program as it is.
TEST(Process, ArgumentsReachTheProgramUninterpreted) {
  const std::vector<std::string> args = {
      "a b", "\"quoted\"", "'single'", "$HOME", "`id`", "; echo hi", "*", "back\\slash", "", "-n", "x\ny",
  };
  std::vector<std::string> argv = {"printf", "[%s]"};
  argv.insert(argv.end(), args.begin(), args.end());
  const auto r = os::RunProcess(argv, os::ChildOutput::kCapture);
  ASSERT_TRUE(r.started);
  EXPECT_EQ(r.exit_code, 0);
  std::string expected;
  for (const auto& a : args) expected += "[" + a + "]";
  EXPECT_EQ(r.output, expected);
}

TEST(Process, ExitCodesAndStartFailures) {
  EXPECT_EQ(os::RunProcess({"true"}).exit_code, 0);
  EXPECT_EQ(os::RunProcess({"false"}).exit_code, 1);
  EXPECT_EQ(os::RunProcess({"sh", "-c", "exit 7"}).exit_code, 7);
  EXPECT_EQ(os::RunProcess({"sh", "-c", "kill -TERM $$"}).exit_code, 128 + SIGTERM);
  for (const std::vector<std::string>& argv : std::vector<std::vector<std::string>>{
           {}, {""}, {"no-such-program-anywhere"}, {"/no/such/program"}}) {
    const auto r = os::RunProcess(argv);
    EXPECT_FALSE(r.started) << (argv.empty() ? "(empty)" : argv[0]);
    EXPECT_EQ(r.exit_code, -1);
  }
}

TEST(Process, ProgramGivenAsSystemPathIsMapped) {
  const auto printf_path = os::FindProgram("printf");
  ASSERT_TRUE(printf_path);
  const auto r = os::RunProcess({os::SystemPath(*printf_path), "ok"}, os::ChildOutput::kCapture);
  ASSERT_TRUE(r.started);
  EXPECT_EQ(r.output, "ok");
}

// The child runs in the folder it is given (a system path), or in ours.
TEST(Process, WorkingFolderIsTheOneGivenOrOurs) {
  std::string dir = TestFolder();
  dir.pop_back();
  os::ChildProcess child;
  os::ProcessOptions options;
  options.output = os::ChildOutput::kCapture;
  options.working_folder = os::SystemPath(dir);
  ASSERT_TRUE(child.Start({"pwd", "-P"}, options));
  EXPECT_EQ(child.Wait(), 0);
  EXPECT_EQ(child.Output(), std::filesystem::canonical(dir).string() + "\n");
  EXPECT_EQ(os::RunProcess({"pwd", "-P"}, os::ChildOutput::kCapture).output,
            std::filesystem::canonical(std::filesystem::current_path()).string() + "\n");
  os::ChildProcess nowhere;
  options.working_folder = os::SystemPath(dir) + "\\missing";
  EXPECT_FALSE(nowhere.Start({"pwd"}, options));
}

TEST(Process, StandardErrorIsDiscardedOrMerged) {
  const std::vector<std::string> argv = {"sh", "-c", "echo out; echo err >&2"};
  EXPECT_EQ(os::RunProcess(argv, os::ChildOutput::kCapture).output, "out\n");
  EXPECT_EQ(os::RunProcess(argv, os::ChildOutput::kCaptureMerged).output, "out\nerr\n");
}

// Far more output than a pipe holds: discarded or captured, the child never
// blocks on a full pipe and the call returns.
TEST(Process, LargeOutputNeverBlocksTheChild) {
  EXPECT_EQ(os::RunProcess({"head", "-c", "5000000", "/dev/zero"}).exit_code, 0);
  const auto r = os::RunProcess({"head", "-c", "3000000", "/dev/zero"}, os::ChildOutput::kCapture);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.output.size(), 3000000u);
}

// Input and output pipes at once: writing much more than a pipe buffer must not
// deadlock against a child that echoes it back.
TEST(Process, InputPipeWithCapturedOutput) {
  os::ChildProcess child;
  ASSERT_TRUE(child.Start({"cat"}, {.input_pipe = true, .output = os::ChildOutput::kCapture}));
  std::string data;
  for (int i = 0; i < 200000; ++i) data += static_cast<char>('a' + i % 26);
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(child.WriteInput(data));
  EXPECT_EQ(child.Wait(), 0);
  ASSERT_EQ(child.Output().size(), data.size() * 10);
  EXPECT_EQ(child.Output().substr(0, data.size()), data);
}

// Streamed output arrives piece by piece, in order and whole, while the
// child still reads its input; nothing of it is kept in memory.
TEST(Process, StreamedOutputReachesTheCallbackInOrder) {
  std::string seen;  // written by the reader thread only until Wait returns
  os::ChildProcess child;
  os::ProcessOptions options{.input_pipe = true, .output = os::ChildOutput::kStream};
  options.on_output = [&seen](std::string_view piece) { seen.append(piece); };
  ASSERT_TRUE(child.Start({"cat"}, options));
  std::string data;
  for (int i = 0; i < 300000; ++i) data += static_cast<char>('a' + i % 26);
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(child.WriteInput(data));
  EXPECT_EQ(child.Wait(), 0);
  EXPECT_TRUE(child.Output().empty());
  ASSERT_EQ(seen.size(), data.size() * 4);
  EXPECT_EQ(seen.substr(seen.size() - data.size()), data);
}

// Writing to a child that has gone returns false instead of killing us.
TEST(Process, WritingToAnEndedChildFailsWithoutSignal) {
  os::ChildProcess child;
  ASSERT_TRUE(child.Start({"true"}, {.input_pipe = true}));
  while (child.Running()) os::SleepMillis(1);
  EXPECT_FALSE(child.WriteInput(std::string(100000, 'x')));
  EXPECT_EQ(child.Wait(), 0);
  EXPECT_FALSE(child.WriteInput("x"));  // Wait closed the pipe
}

TEST(Process, KillEndsARunningChild) {
  os::ChildProcess child;
  ASSERT_TRUE(child.Start({"sleep", "100"}));
  EXPECT_TRUE(child.Running());
  child.Kill();
  EXPECT_EQ(child.Wait(), 128 + SIGTERM);
  EXPECT_FALSE(child.Running());
  EXPECT_FALSE(child.Start({""}));
}

// A status check on one thread while another stops the child, as the player's
// tick watches an encoder that the mix start may stop.
TEST(Process, StatusFromOneThreadWhileAnotherStops) {
  for (int round = 0; round < 20; ++round) {
    os::ChildProcess child;
    ASSERT_TRUE(child.Start({"sleep", "100"}));
    std::atomic<bool> stop{false};
    std::thread watcher([&] {
      while (!stop.load()) child.Running();
    });
    child.Kill();
    EXPECT_EQ(child.Wait(), 128 + SIGTERM);
    stop = true;
    watcher.join();
    EXPECT_FALSE(child.Running());
    child.Kill();  // after reaping: must not signal a pid that may be reused
  }
}

TEST(Process, DestructorWaitsForTheChildToFinishItsInput) {
  const std::string dir = TestFolder();
  {
    os::ChildProcess child;
    ASSERT_TRUE(child.Start({"sh", "-c", "cat > \"$0\"", dir + "out"}, {.input_pipe = true}));
    ASSERT_TRUE(child.WriteInput("complete\n"));
  }
  EXPECT_EQ(os::ReadWholeFile(dir + "out"), "complete\n");
}

TEST(FindProgram, SearchesPathInOrderForExecutableFiles) {
  const std::string dir = TestFolder();
  std::filesystem::create_directories(dir + "a");
  std::filesystem::create_directories(dir + "b");
  std::filesystem::create_directories(dir + "c/tool");  // a folder is not a program
  std::ofstream(dir + "a/tool") << "not executable";
  WriteScript(dir + "b/tool", "#!/bin/sh\n");
  WriteScript(dir + "a/other", "#!/bin/sh\n");
  EnvVar path("PATH", dir + "c:" + dir + "a:" + dir + "b");
  EXPECT_EQ(os::FindProgram("tool"), dir + "b/tool");
  EXPECT_EQ(os::FindProgram("other"), dir + "a/other");
  EXPECT_EQ(os::FindProgram("missing"), std::nullopt);
  EXPECT_EQ(os::FindProgram(""), std::nullopt);
  EXPECT_EQ(os::FindProgram(os::SystemPath(dir + "b/tool")), dir + "b/tool");
  EXPECT_EQ(os::FindProgram(dir + "a/tool"), std::nullopt);
}

TEST(StartDetached, RunsTheProgramWithoutAShell) {
  const std::string dir = TestFolder();
  ASSERT_TRUE(os::StartDetached({"sh", "-c", "printf '%s\\n' \"$1\" > \"$0\"", dir + "out", "a $b; c"}));
  EXPECT_EQ(AwaitFile(dir + "out"), "a $b; c\n");
  EXPECT_FALSE(os::StartDetached({"no-such-program-anywhere"}));
}

// The opener receives the address as exactly one argument; other schemes and
// option-like texts never reach it.
TEST(OpenWebPage, PassesTheAddressAsOneArgument) {
  const std::string dir = TestFolder();
  WriteScript(dir + "xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"" + dir + "args.tmp\" && mv \"" + dir +
                                    "args.tmp\" \"" + dir + "args\"\n");
  EnvVar path("PATH", dir + ":/usr/bin:/bin");
  ASSERT_TRUE(os::OpenWebPage("https://example.org/a b?x=1&y=$(id);z"));
  EXPECT_EQ(AwaitFile(dir + "args"), "1\nhttps://example.org/a b?x=1&y=$(id);z\n");
  for (const char* url : {"file:///etc/passwd", "--help", "", "javascript:alert(1)", "ftp://x/"})
    EXPECT_FALSE(os::OpenWebPage(url)) << url;
}
