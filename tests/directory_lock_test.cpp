/*
 * Checks that a directory lock admits one holder at a time, and that its record tells a refused
 * taker who holds it. Most of the tests take the lock on a scratch folder through a fixture with a
 * fixed clock, then compare the outcome, the reported holder and the text in .tamlin-lock. One
 * forks a child that really holds the lock, as its release on a kill can't be shown within a
 * single process. The last test needs no folder: it passes records through the writer, the parser
 * and the message alone.
 */
#include "platform/host/directory_lock.h"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/terminal/headless_console.h"
#include "tests/scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using platform::DirectoryLock;
using platform::LockHolder;

// Gives an empty string when the file can't be opened, so a missing lock file shows up as a failed
// comparison.
std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class DirectoryLockTest : public ScratchFolderTest {
 protected:
  // The last number counts milliseconds since midnight: 9 * 3600 + 12 * 60 + 3 = 33123 seconds, or
  // 09:12:03, the time expected in the record.
  platform::FakeClock clock{{2026, 3, 16, (9 * 3600 + 12 * 60 + 3) * 1000LL}};

  // Drops the reason for a failure; the test that needs it calls DirectoryLock::Take itself.
  DirectoryLock Take(const std::string& program, DirectoryLock::Outcome& outcome,
                     std::optional<LockHolder>& holder) {
    std::string whyNot;
    return DirectoryLock::Take(dir.string(), program, clock, outcome, holder, whyNot);
  }
};

// The holder's record is in the lock file, and a second taker (another open
// of the file, as another process has) is refused with it; once the first
// lets go, the second takes it.
TEST_F(DirectoryLockTest, OneHolderAtATimeAndTheOthersAreToldWho) {
  DirectoryLock::Outcome outcome;
  std::optional<LockHolder> holder;
  DirectoryLock first = Take("Tamlin", outcome, holder);
  ASSERT_EQ(outcome, DirectoryLock::Outcome::Taken);
  EXPECT_TRUE(first.Held());
  const std::string record = Read(dir / ".tamlin-lock");
  EXPECT_EQ(record, "program=Tamlin\npid=" + std::to_string(::getpid()) + "\nuser=" + platform::CurrentUserName() +
                        "\nsince=2026-03-16 09:12:03\n");

  DirectoryLock second = Take("tamcmd", outcome, holder);
  EXPECT_EQ(outcome, DirectoryLock::Outcome::Held);
  EXPECT_FALSE(second.Held());
  ASSERT_TRUE(holder);
  EXPECT_EQ(holder->program, "Tamlin");
  EXPECT_EQ(holder->pid, ::getpid());
  // The record's date is the clock's current day, so the message gives the time alone.
  EXPECT_EQ(platform::InUseMessage("C:\\TAMLIN", holder, clock.Now()),
            "C:\\TAMLIN is in use by Tamlin, process " + std::to_string(::getpid()) + " of user " +
                platform::CurrentUserName() + ", since 09:12:03");
  EXPECT_EQ(Read(dir / ".tamlin-lock"), record) << "a refused taker writes nothing";

  first.Release();
  EXPECT_FALSE(first.Held());
  clock.Advance(60'000);
  DirectoryLock third = Take("tamcmd", outcome, holder);
  EXPECT_EQ(outcome, DirectoryLock::Outcome::Taken);
  EXPECT_NE(Read(dir / ".tamlin-lock").find("program=tamcmd\n"), std::string::npos);
}

// A holder that is killed leaves the lock to the kernel, which lets it go:
// the next taker never finds it stuck.
TEST_F(DirectoryLockTest, AKilledHolderLeavesNoLockBehind) {
  // The child writes one byte here once its attempt is over. Without that signal the parent could
  // try first and take the lock itself.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    DirectoryLock::Outcome outcome;
    std::optional<LockHolder> holder;
    std::string whyNot;
    platform::FakeClock childClock;
    // The lock has to stay in scope while the child pauses, so that the kill finds it still held.
    DirectoryLock lock = DirectoryLock::Take(dir.string(), "Tamlin", childClock, outcome, holder, whyNot);
    const char done = outcome == DirectoryLock::Outcome::Taken ? 'y' : 'n';
    (void)::write(ready[1], &done, 1);
    ::pause();
    ::_exit(0);
  }
  ::close(ready[1]);
  char done = 0;
  // The parent has closed its own write end, so a child that dies early makes this read return 0
  // instead of blocking for good.
  ASSERT_EQ(::read(ready[0], &done, 1), 1);
  ::close(ready[0]);
  ASSERT_EQ(done, 'y');
  DirectoryLock::Outcome outcome;
  std::optional<LockHolder> holder;
  EXPECT_FALSE(Take("Tamlin", outcome, holder).Held());
  EXPECT_EQ(outcome, DirectoryLock::Outcome::Held);
  ASSERT_TRUE(holder);
  EXPECT_EQ(holder->pid, child);
  ::kill(child, SIGKILL);
  int status = 0;
  // Waiting for the child's end comes before the next attempt, since kill only sends the signal
  // and the lock may still be held when it returns.
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // The killed child had no chance to clear its record, so text left in the file must not count as
  // a holder.
  EXPECT_TRUE(Take("Tamlin", outcome, holder).Held());
  EXPECT_EQ(outcome, DirectoryLock::Outcome::Taken);
}

TEST_F(DirectoryLockTest, WhatCannotBeLockedIsSaid) {
  // A directory under the lock file's name can't be opened for writing, which makes the attempt
  // fail even for root.
  fs::create_directories(dir / ".tamlin-lock");
  DirectoryLock::Outcome outcome;
  std::optional<LockHolder> holder;
  std::string whyNot;
  EXPECT_FALSE(DirectoryLock::Take(dir.string(), "Tamlin", clock, outcome, holder, whyNot).Held());
  EXPECT_EQ(outcome, DirectoryLock::Outcome::Failed);
  EXPECT_NE(whyNot.find(".tamlin-lock"), std::string::npos) << whyNot;
  EXPECT_FALSE(DirectoryLock::Take((dir / "missing").string(), "Tamlin", clock, outcome, holder, whyNot).Held());
  EXPECT_EQ(outcome, DirectoryLock::Outcome::Failed);
}

TEST(LockRecord, ReadBackAndShown) {
  const LockHolder ann{"Tamlin", 4711, "ann", "2026-03-15 23:59:01"};
  const auto back = platform::ParseLockRecord(platform::LockRecordText(ann));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->program, "Tamlin");
  EXPECT_EQ(back->pid, 4711);
  EXPECT_EQ(back->user, "ann");
  // The day after ann's record begins: a since of 2026-03-15 is shown with its date, one of
  // 2026-03-16 as the time only.
  const platform::LocalTime today{2026, 3, 16, 0};
  struct Case {
    const char* since;
    const char* shown;
  } cases[] = {
      {"2026-03-15 23:59:01", "C:\\TAMLIN is in use by Tamlin, process 4711 of user ann, since 2026-03-15 23:59:01"},
      {"2026-03-16 09:12:03", "C:\\TAMLIN is in use by Tamlin, process 4711 of user ann, since 09:12:03"},
  };
  for (const Case& c : cases) {
    LockHolder holder = ann;
    holder.since = c.since;
    EXPECT_EQ(platform::InUseMessage("C:\\TAMLIN", holder, today), c.shown);
  }
  EXPECT_EQ(platform::InUseMessage("C:\\TAMLIN", std::nullopt, today), "C:\\TAMLIN is in use by another program");
  // Half written, damaged, or with bytes that would drive a terminal.
  for (const char* damaged : {"", "program=Tamlin\npid=12", "program=Tamlin\npid=x\nuser=a\nsince=b\n", "junk\n"})
    EXPECT_FALSE(platform::ParseLockRecord(damaged)) << damaged;
  // The escape byte comes back as a question mark and the printable rest stays. A since of "x" is
  // accepted, so parsing does not insist on a date there, while the pid above must be a number.
  const auto shown = platform::ParseLockRecord("program=Tamlin\npid=7\nuser=\x1b[2Jann\nsince=x\n");
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->user, "?[2Jann");
}

}  // namespace
