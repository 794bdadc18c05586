/*
 * Runs DOS command lines, typed lines and batch files through the command interpreter and checks
 * what it shows, what it does to the drives and which programs it starts. The fixture sends the
 * screen to a host file, which the tests read and empty between lines. Current drive and
 * directories live in the shared drives object, so they carry over from one interpreter to the
 * next. The later tests add a clock, a report folder, a key source or a stop signal through the
 * options, to check reports and interrupted batches.
 */
#include "prompt/command_interpreter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

#include "platform/host/file_descriptor.h"
#include "platform/terminal/headless_console.h"
#include "prompt/run_report.h"
#include "tests/drives.h"
#include "tests/environment.h"
#include "tests/file_size_limit.h"

namespace {

namespace fs = std::filesystem;
using prompt::CommandInterpreter;

// The drives of TestDrives, a folder of programs the lines may name (copies of
// host tools under DOS-like names), and the prompt's screen in a file.
class Interpreter : public ::testing::Test {
 protected:
  // Must stay the first member: the two paths below are initialised from its root, and members are
  // initialised in the order of their declaration.
  TestDrives t;
  fs::path programs = t.Root() / "programs";
  fs::path screenPath = t.Root() / "screen.txt";
  platform::FileDescriptor screen;
  // Stays null until Answer is called, which stands for a prompt with no input at all. TearDown
  // closes it.
  std::FILE* answers = nullptr;

  // The host tools are chosen for output that tells what reached them: echo prints its arguments,
  // env its variables, pwd its working directory, and false only gives exit status 1.
  void SetUp() override {
    fs::create_directories(programs);
    Install("probe", "/bin/echo");
    Install("showenv", "/usr/bin/env");
    Install("where", "/bin/pwd");
    Install("fails", "/bin/false");
    screen = platform::FileDescriptor(::open(screenPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    ASSERT_TRUE(screen.IsOpen());
  }
  void TearDown() override {
    if (answers != nullptr) std::fclose(answers);
  }
  // Copies the tool instead of linking it, so that the permissions set here belong to the copy and
  // the host's own file is left as it was.
  void Install(const std::string& name, const char* from) {
    fs::copy_file(from, programs / name, fs::copy_options::overwrite_existing);
    fs::permissions(programs / name, fs::perms::owner_all);
  }
  // Picks up the input as it is at the moment of the call, so Answer has to come before Options or
  // Run. No report directory is set here; batches run with these options end without a summary,
  // and the report tests set one themselves.
  CommandInterpreter::Options Options() {
    CommandInterpreter::Options options;
    options.searchPath = {programs.string()};
    options.outputFd = screen.Get();
    options.input = answers;
    return options;
  }
  // The stream is kept open across calls of Run, so each question reads on where the last one
  // stopped: with "n\ny\n" the first is answered n and the second y.
  void Answer(const std::string& text) {
    WriteHost(t.Root() / "answers.txt", text);
    answers = std::fopen((t.Root() / "answers.txt").c_str(), "r");
  }
  static void WriteHost(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  }
  // What the prompt showed since the last call.
  std::string Screen() {
    // The text is read before the file is cut to nothing. Truncating does not move the write
    // offset, so the seek back to 0 is needed too: without it the next output would land at the
    // old offset, behind a gap of zero bytes.
    const std::string text = TestDrives::ReadHost(screenPath);
    ::ftruncate(screen.Get(), 0);
    ::lseek(screen.Get(), 0, SEEK_SET);
    return text;
  }
  // Makes a new interpreter for each line. What a later line still sees of an earlier one is
  // therefore in the drives or on the disk, not in the interpreter.
  void Run(std::string_view line) {
    CommandInterpreter prompt(t.drives, Options());
    prompt.RunLine(line);
  }
};

TEST_F(Interpreter, DrivesAndDirectories) {
  t.MakeFolder('C', "DWG/OLD");
  t.MakeFolder('D', "WORK");
  struct Step {
    const char* line;
    const char* shown;
    const char* prompt;
  } steps[] = {
      {"D:", "", "D:\\>"},
      {"cd work", "", "D:\\WORK>"},
      {"CD C:\\DWG\\OLD", "", "D:\\WORK>"},
      {"CD", "D:\\WORK\n", "D:\\WORK>"},
      {"CD C:", "C:\\DWG\\OLD\n", "D:\\WORK>"},
      {"c:", "", "C:\\DWG\\OLD>"},
      {"CD ..", "", "C:\\DWG>"},
      {"CD \\NOPE", "Invalid directory\n", "C:\\DWG>"},
      {"CD Q:\\X", "Invalid drive specification\n", "C:\\DWG>"},
      {"Q:", "Invalid drive specification\n", "C:\\DWG>"},
      {"CD D:\\", "", "C:\\DWG>"},
      {"cd d:", "D:\\\n", "C:\\DWG>"},
      // A letter of the code page above 127 is no drive (and no crash).
      {"CD \x82:", "Invalid drive specification\n", "C:\\DWG>"},
      {"D:", "", "D:\\>"},
  };
  for (const Step& step : steps) {
    CommandInterpreter prompt(t.drives, Options());
    prompt.RunLine(step.line);
    EXPECT_EQ(Screen(), step.shown) << step.line;
    EXPECT_EQ(prompt.Prompt(), step.prompt) << step.line;
  }
}

TEST_F(Interpreter, DeleteMatchingNormalFiles) {
  // The names cover both sides of the pattern Ta*.scr: three match in different letter case,
  // KEEP.SCR fails on the name, TAMLIN.CFG on the extension, and TAR.SCR matches but is made
  // read-only below.
  for (const char* name : {"TAMLIN/TAB001.SCR", "TAMLIN/tap001.scr", "TAMLIN/TaUser.scr", "TAMLIN/TAMLIN.CFG",
                           "TAMLIN/KEEP.SCR", "TAMLIN/TAR.SCR"})
    t.Write('C', name, "x");
  t.MakeFolder('C', "TAMLIN/TADIR.SCR");
  // A POSIX host decides about removing a file by the permissions of its folder, not those of the
  // file. The refusal expected below therefore has to come from the interpreter's own check.
  fs::permissions(t.Host('C', "TAMLIN/TAR.SCR"), fs::perms::owner_read);
  ASSERT_TRUE(t.drives.ChangeDirectory("C:\\TAMLIN"));

  Run("DEL Ta*.scr");
  EXPECT_EQ(Screen(), "") << "some were deleted: no message";
  EXPECT_FALSE(t.Exists('C', "TAMLIN/TAB001.SCR"));
  EXPECT_FALSE(t.Exists('C', "TAMLIN/tap001.scr"));
  EXPECT_FALSE(t.Exists('C', "TAMLIN/TaUser.scr"));
  EXPECT_TRUE(t.Exists('C', "TAMLIN/TAR.SCR")) << "read-only files are skipped";
  EXPECT_TRUE(t.Exists('C', "TAMLIN/TADIR.SCR")) << "directories are never deleted";
  EXPECT_TRUE(t.Exists('C', "TAMLIN/KEEP.SCR"));
  EXPECT_TRUE(t.Exists('C', "TAMLIN/TAMLIN.CFG"));

  // These lines build on the deletion above. TAR.SCR is now named alone, so nothing gets deleted
  // and the refusal is reported, whereas the wildcard line passed over it silently. TADIR.SCR\*.X
  // looks inside an existing but empty folder, \NOPE in one that does not exist, and both give the
  // same message.
  struct Case {
    const char* line;
    const char* shown;
  } cases[] = {
      {"DEL TAR.SCR", "Access denied\n"},
      {"DEL NONE.X", "File not found\n"},
      {"DEL TADIR.SCR\\*.X", "File not found\n"},
      {"DEL \\NOPE\\X.Y", "File not found\n"},
      {"DEL Q:\\X.Y", "Invalid drive specification\n"},
      {"DEL", "Required parameter missing\n"},
  };
  for (const Case& c : cases) {
    Run(c.line);
    EXPECT_EQ(Screen(), c.shown) << c.line;
  }
  Run("DEL C:\\TAMLIN\\keep.scr");
  EXPECT_FALSE(t.Exists('C', "TAMLIN/KEEP.SCR"));
}

TEST_F(Interpreter, DeleteEverythingAsksFirst) {
  t.Write('C', "TAMLIN/A.TXT", "a");
  t.Write('C', "TAMLIN/B", "b");
  ASSERT_TRUE(t.drives.ChangeDirectory("C:\\TAMLIN"));
  Run("DEL *.*");  // no input to answer from: no
  EXPECT_EQ(Screen(), "All files in directory will be deleted!\nAre you sure (Y/N)?\n");
  EXPECT_TRUE(t.Exists('C', "TAMLIN/A.TXT"));
  // Both answers are in one stream, which also proves that naming a bare directory asks the
  // question. If DEL C:\TAMLIN did not read its line, the next DEL would get the n and the files
  // would still be there at the end.
  Answer("n\ny\n");
  Run("DEL C:\\TAMLIN");
  EXPECT_TRUE(t.Exists('C', "TAMLIN/A.TXT"));
  // Eight and three question marks cover every 8.3 name, so this counts as deleting everything, as
  // *.* does. B goes as well, though it has no extension.
  Run("del ????????.???");
  EXPECT_FALSE(t.Exists('C', "TAMLIN/A.TXT"));
  EXPECT_FALSE(t.Exists('C', "TAMLIN/B"));
}

TEST_F(Interpreter, DirectoryListingIntoAFile) {
  t.Write('C', "DWG/Part1.dwg", std::string(12345, 'x'));
  t.SetTime('C', "DWG/Part1.dwg", 1991, 1, 15, 10, 30);
  // The 500 dots serve as a marker. A listing of one named file contains no dot, so a dot found
  // afterwards could only be left over from this old text.
  t.Write('C', "TAMLIN/file.dat", "old listing that is longer than the new one, so truncation shows" +
                                      std::string(500, '.'));
  ASSERT_TRUE(t.drives.ChangeDirectory("C:\\TAMLIN"));

  Run("DIR C:\\DWG\\PART1.dwg  > File.dat");
  EXPECT_EQ(Screen(), "");
  EXPECT_FALSE(t.Exists('C', "TAMLIN/File.dat")) << "the existing file.dat is reused, not twinned";
  const std::string listing = t.Read('C', "TAMLIN/file.dat");
  // Listings sent to a file end their lines with CR LF, while the same listing on the screen ends
  // them with LF alone, as the expected texts of the screen tests show.
  const std::string head =
      "\r\n"
      " Volume in drive C has no label\r\n"
      " Directory of  C:\\DWG\r\n"
      "\r\n"
      "PART1    DWG    12345   1-15-91  10:30a\r\n"
      "        1 File(s) ";
  ASSERT_EQ(listing.substr(0, head.size()), head);
  // The number of free bytes depends on the host, so only the end is compared: " bytes free" is 11
  // characters and CR LF makes 13.
  EXPECT_EQ(listing.substr(listing.size() - 13), " bytes free\r\n");
  EXPECT_EQ(listing.find('.'), std::string::npos);

  // The file is made empty before the command runs: the listing of itself
  // shows it empty, and a line whose program is not found still makes it.
  Run("DIR FILE.DAT > File.dat");
  EXPECT_NE(t.Read('C', "TAMLIN/file.dat").find("\r\nFILE     DAT        0  "), std::string::npos)
      << t.Read('C', "TAMLIN/file.dat");
  Run("NOSUCH > MADE.TXT");
  EXPECT_TRUE(t.Exists('C', "TAMLIN/MADE.TXT"));
}

// A write that fails (a full disk) is said; nothing is left looking complete
// without a word.
TEST_F(Interpreter, ARedirectionThatCannotBeWrittenIsReported) {
  t.Write('C', "DWG/PART1.DWG", "x");
  ASSERT_TRUE(t.drives.ChangeDirectory("C:\\TAMLIN"));
  {
    // A file-size limit below the listing's size stands in for a full disk.
    const FileSizeLimit full(60);
    // The screen is a host file too and falls under the same limit while the line runs. The
    // message fits because it is only 24 bytes long and the screen starts out empty.
    Run("DIR C:\\DWG > OUT.TXT");
  }
  EXPECT_EQ(Screen(), "Insufficient disk space\n");
  // What was written up to the limit stays on the disk; the message is what tells the user that
  // the file is not whole.
  EXPECT_EQ(t.Read('C', "TAMLIN/OUT.TXT").size(), 60u);
}

// The DOS devices as redirections: the printer, the screen and nothing.
TEST_F(Interpreter, RedirectionsToTheDevices) {
  Environment env;
  const auto printed = t.Root() / "printed.prn";
  // The variable holds the destination of the printer: a host file here, and further down a
  // command introduced by a bar.
  env.Set("TAMLIN_LPT1", printed.string());
  t.Write('C', "DWG/PART1.DWG", "x");
  ASSERT_TRUE(t.drives.ChangeDirectory("C:\\DWG"));
  Run("DIR PART1.DWG > PRN");
  EXPECT_EQ(Screen(), "");
  const std::string listing = TestDrives::ReadHost(printed);
  EXPECT_NE(listing.find("\r\nPART1    DWG        1  "), std::string::npos) << listing;
  Run("probe to the printer > lpt1");
  // PRN and lpt1 reach the same printer, in either letter case. The second output is added after
  // the first, unlike a redirection to an ordinary file, which starts by emptying it.
  EXPECT_EQ(TestDrives::ReadHost(printed), listing + "to the printer\n");
  Run("DIR PART1.DWG > CON");
  EXPECT_NE(Screen().find("\nPART1    DWG        1  "), std::string::npos);
  Run("DIR PART1.DWG > NUL");
  Run("probe nothing > C:\\TAMLIN\\NUL.TXT");
  EXPECT_EQ(Screen(), "");
  // Had a device name been taken for a file name, the current directory C:\DWG would now hold a
  // file of that name.
  EXPECT_FALSE(t.Exists('C', "DWG/PRN") || t.Exists('C', "DWG/CON") || t.Exists('C', "DWG/NUL"));
  // A printer that does not take it all is a failure too.
  env.Set("TAMLIN_LPT1", "|head -c 10");
  Run("DIR > PRN");
  EXPECT_EQ(Screen(), "Write fault error writing device PRN\n");
  // Nothing in this test creates the folder "none", so the destination cannot be opened. The
  // message is the same as for a printer that stops halfway, and names the device as it was typed.
  env.Set("TAMLIN_LPT1", (t.Root() / "none" / "LPT1.PRN").string());
  Run("DIR > PRN");
  EXPECT_EQ(Screen(), "Write fault error writing device PRN\n");
}

TEST_F(Interpreter, DirectoryListings) {
  t.Write('C', "DWG/B.DWG", "bb");
  t.Write('C', "DWG/a.dwg", "a");
  t.Write('C', "DWG/README", "r");
  // Written only to be left out: no listing expected below has a row for it, and the counts do not
  // include it.
  t.Write('C', "DWG/.hidden", "h");
  t.Write('C', "DWG/long name.dwg", "l");
  t.MakeFolder('C', "DWG/SUB");
  for (const char* name : {"DWG/B.DWG", "DWG/a.dwg", "DWG/README", "DWG/SUB", "DWG/long name.dwg"})
    t.SetTime('C', name, 2026, 12, 20, 13, 5);
  struct Case {
    const char* line;
    std::vector<std::string> entries;  // lines 5 on, before the count
    const char* directory;
    // With /W a row holds up to five names, so rows cannot be counted as files. DIR/W C:\DWG shows
    // two rows for seven entries: the two dot entries, A, B, LONGNAME, README and SUB. A value of
    // 0 means that the number of rows is the count.
    std::size_t files = 0;  // when not one a line
  } cases[] = {
      {"DIR C:\\DWG",
       {".            <DIR>     12-20-26   1:05p", "..           <DIR>     12-20-26   1:05p",
        "A        DWG        1  12-20-26   1:05p", "B        DWG        2  12-20-26   1:05p",
        "LONGNAME DWG        1  12-20-26   1:05p long name.dwg", "README              1  12-20-26   1:05p",
        "SUB          <DIR>     12-20-26   1:05p"},
       "C:\\DWG"},
      {"DIR C:\\DWG\\*.DWG",
       {"A        DWG        1  12-20-26   1:05p", "B        DWG        2  12-20-26   1:05p",
        "LONGNAME DWG        1  12-20-26   1:05p long name.dwg"},
       "C:\\DWG"},
      {"DIR C:\\DWG\\longname.dwg", {"LONGNAME DWG        1  12-20-26   1:05p long name.dwg"}, "C:\\DWG"},
      {"DIR C:\\DWG\\README", {"README              1  12-20-26   1:05p"}, "C:\\DWG"},
      {"DIR c:\\dwg\\b", {"B        DWG        2  12-20-26   1:05p"}, "C:\\DWG"},
      {"DIR C:\\DWG\\SUB", {".            <DIR>     12-20-26   1:05p", "..           <DIR>     12-20-26   1:05p"},
       "C:\\DWG\\SUB"},
      {"DIR C:\\DWG\\*.X", {}, "C:\\DWG"},
      {"DIR/W C:\\DWG",
       {".               ..              A        DWG    B        DWG    LONGNAME DWG", "README          SUB         "},
       "C:\\DWG",
       7},
      {"DIR C:\\DWG\\*.DWG /w", {"A        DWG    B        DWG    LONGNAME DWG"}, "C:\\DWG", 3},
      {"dir C:\\DWG\\README/P", {"README              1  12-20-26   1:05p"}, "C:\\DWG"},
      {"DIR C:\\", {"DWG          <DIR>     12-20-26   1:05p", "TAMLIN       <DIR>     12-20-26   1:05p"}, "C:\\"},
  };
  // Set only now because making entries in a folder changes its own modification time. The root
  // gets no time here, yet the .. row of C:\DWG is expected to show this one.
  t.SetTime('C', "DWG", 2026, 12, 20, 13, 5);
  t.SetTime('C', "TAMLIN", 2026, 12, 20, 13, 5);
  for (const Case& c : cases) {
    Run(c.line);
    const std::string shown = Screen();
    std::string expected = "\n Volume in drive C has no label\n Directory of  " + std::string(c.directory) + "\n\n";
    for (const std::string& entry : c.entries) expected += entry + "\n";
    // A listing without a match still shows its heading, but then "File not found" in place of the
    // line with the count and the free space.
    if (c.entries.empty()) {
      EXPECT_EQ(shown, expected + "File not found\n") << c.line;
      continue;
    }
    ASSERT_EQ(shown.substr(0, expected.size()), expected) << c.line;
    char count[32];
    // Nine columns for the number, a blank, the seven characters of "File(s)" and another blank
    // make the 18 compared below. The free space that follows varies with the host and is left
    // out.
    std::snprintf(count, sizeof count, "%9zu File(s) ", c.files ? c.files : c.entries.size());
    EXPECT_EQ(shown.substr(expected.size(), 18), count) << c.line;
  }
  Run("DIR Q:\\");
  EXPECT_EQ(Screen(), "Invalid drive specification\n");
  // A folder that does not exist gives the message alone, while *.X in the existing C:\DWG printed
  // the heading first.
  Run("DIR C:\\NOPE\\X.DWG");
  EXPECT_EQ(Screen(), "File not found\n");
}

// DOS's own spellings: switches anywhere, no blank after the command's name,
// and no way above a root.
TEST_F(Interpreter, SwitchesAndCommandsWithoutABlank) {
  t.MakeFolder('C', "DWG/OLD");
  // One session again, in which a refused CD leaves the directory unchanged. From the root, CD
  // DWG\..\.. goes down one and up two, which would end above the root, while CD DWG\OLD\..\. goes
  // down two and up one and lands in C:\DWG. A switch is reported in capitals, so OLD/s gives /S,
  // and DEL *.* /P stops at the switch without asking its question.
  struct Step {
    const char* line;
    const char* shown;
    const char* prompt;
  } steps[] = {
      {"CD\\DWG\\OLD", "", "C:\\DWG\\OLD>"},
      {"CD..", "", "C:\\DWG>"},
      {"cd.", "", "C:\\DWG>"},
      {"CD\\", "", "C:\\>"},
      {"CD ..", "Invalid directory\n", "C:\\>"},
      {"CD \\..", "Invalid directory\n", "C:\\>"},
      {"CD DWG\\..\\..", "Invalid directory\n", "C:\\>"},
      {"CD DWG\\OLD\\..\\.", "", "C:\\DWG>"},
      {"CD C:..\\..", "Invalid directory\n", "C:\\DWG>"},
      {"CD /X", "Invalid switch - /X\n", "C:\\DWG>"},
      {"DIR /X", "Invalid switch - /X\n", "C:\\DWG>"},
      {"DIR OLD/s", "Invalid switch - /S\n", "C:\\DWG>"},
      {"DEL *.* /P", "Invalid switch - /P\n", "C:\\DWG>"},
      {"DIR\\NOPE", "\n Volume in drive C has no label\n Directory of  C:\\\n\nFile not found\n", "C:\\DWG>"},
  };
  for (const Step& step : steps) {
    CommandInterpreter prompt(t.drives, Options());
    prompt.RunLine(step.line);
    EXPECT_EQ(Screen(), step.shown) << step.line;
    EXPECT_EQ(prompt.Prompt(), step.prompt) << step.line;
  }
  EXPECT_TRUE(t.Exists('C', "DWG/OLD"));
  // A program whose name begins like a command is still that program.
  Install("cdplay", "/bin/echo");
  // Only characters such as a dot or a backslash may follow CD directly. A letter makes the word
  // longer, so this is not CD with the argument PLAY.
  Run("CDPLAY x");
  EXPECT_EQ(Screen(), "x\n");
}

// DIR /P waits after each screenful for a line of input.
TEST_F(Interpreter, DirectoryPausesAfterEachScreenful) {
  for (int i = 0; i < 30; ++i) t.Write('C', "DWG/F" + std::to_string(i) + ".DWG", "x");
  // Two lines are offered though one pause is expected, so a wrong second pause would find input
  // and show up in the text.
  Answer("\n\n");
  Run("DIR /P C:\\DWG");
  const std::string shown = Screen();
  const std::size_t pause = shown.find("Strike a key when ready . . . \n");
  ASSERT_NE(pause, std::string::npos) << shown;
  // The 23 lines before the pause take in the heading. Four heading lines, two dot entries and 30
  // files make 36, so 13 and the count line follow, too few for another pause.
  EXPECT_EQ(std::count(shown.begin(), shown.begin() + static_cast<std::ptrdiff_t>(pause), '\n'), 23);
  EXPECT_EQ(shown.find("Strike", pause + 1), std::string::npos) << "36 lines: one pause";
}

// At a terminal the pause takes one key: any goes on, Ctrl+C ends the
// listing there, and the batch it stands in.
TEST_F(Interpreter, DirectoryPauseAtATerminalTakesOneKey) {
  for (int i = 0; i < 30; ++i) t.Write('C', "DWG/F" + std::to_string(i) + ".DWG", "x");
  t.Write('C', "TAMLIN/LIST.BAT", "DIR /P C:\\DWG\r\nprobe after\r\n");
  ASSERT_TRUE(t.drives.ChangeDirectory("C:\\TAMLIN"));
  Answer("probe line-was-read\n");  // never read at a terminal
  struct Case {
    const char* what;
    // An empty optional stands for a key source that has come to its end. It counts as going on,
    // so a closed terminal does not hold up the listing.
    std::optional<platform::KeyEvent> key;
    bool stopped;
  } cases[] = {
      {"a letter", platform::KeyEvent{'x', 0}, false},
      {"a key without a character", platform::KeyEvent{0, 72}, false},
      {"the end of the input", std::nullopt, false},
      {"Ctrl+C", platform::KeyEvent{3, 0}, true},
  };
  for (const Case& c : cases) {
    int asked = 0;
    CommandInterpreter::Options options = Options();
    // Once a key source is set, the pause asks it and leaves the input stream alone. The counter
    // shows that a single call is made for the pause.
    options.key = [&] {
      ++asked;
      return c.key;
    };
    CommandInterpreter prompt(t.drives, options);
    prompt.RunLine("LIST");
    const std::string shown = Screen();
    const auto has = [&](const char* text) { return shown.find(text) != std::string::npos; };
    EXPECT_EQ(asked, 1) << c.what;
    EXPECT_EQ(prompt.StoppedBy(), c.stopped ? SIGINT : 0) << c.what;
    const std::size_t pause = shown.find("Strike a key when ready . . . ");
    ASSERT_NE(pause, std::string::npos) << c.what << shown;
    const std::string after = c.stopped ? "^C\n" : "\n";
    // The pause text is 30 characters long with its closing blank, so this looks at what directly
    // follows it: a line end, with ^C before it when the listing was stopped.
    EXPECT_EQ(shown.compare(pause + 30, after.size(), after), 0) << c.what << shown;
    EXPECT_EQ(has("bytes free"), !c.stopped) << c.what << shown;
    // The line end in front of "after" matters: the echoed line "probe after" has a blank there,
    // so only the program's own output matches.
    EXPECT_EQ(has("\nafter\n"), !c.stopped) << c.what << shown;
  }
  EXPECT_EQ(std::ftell(answers), 0) << "the input was not read";
}

TEST_F(Interpreter, ProgramLines) {
  t.MakeFolder('D', "Work");
  ASSERT_TRUE(t.drives.ChangeDirectory("D:\\WORK"));
  ASSERT_TRUE(t.drives.SetCurrentDrive('D'));
  // The line is split at blanks and tabs and the redirection is taken off before the program
  // starts. Echo joins its arguments with one blank, so the uneven gaps are gone from the output.
  Run("PROBE  one   two\tthree > OUT.TXT");
  EXPECT_EQ(t.Read('D', "Work/OUT.TXT"), "one two three\n");
  Run("Where -P");
  // With -P, pwd prints the path with symbolic links resolved. The expected side is made canonical
  // for that reason, since the scratch folder may be reached through a link.
  EXPECT_EQ(Screen(), fs::canonical(t.Host('D', "Work")).string() + "\n");
  Run("showenv > ENV.TXT");
  const std::string env = t.Read('D', "Work/ENV.TXT");
  for (const std::string& entry : t.drives.Environment())
    EXPECT_NE(env.find(entry + "\n"), std::string::npos) << entry;
  EXPECT_NE(env.find("TAMLIN_CURRENT_DRIVE=D\n"), std::string::npos);
  Run("FAILS");
  EXPECT_EQ(Screen(), "") << "a program's failure is not the prompt's business";
  Run("NOSUCH arg");
  EXPECT_EQ(Screen(), "Bad command or file name\n");
  // A redirection without a command passes silently, while one without a file name, below, is an
  // error.
  Run("> X.TXT");
  EXPECT_EQ(Screen(), "");
  Run("PROBE >");
  EXPECT_EQ(Screen(), "File creation error\n");
  Run("PROBE > NUL");
  EXPECT_EQ(Screen(), "");
  Run("CD \\");
  Run("where -P");
  EXPECT_EQ(Screen(), fs::canonical(t.Host('D')).string() + "\n") << "a root directory as working directory";
}

// The programs start in the DOS current directory: a drive mapped to a
// relative host directory reaches them as the same directory.
TEST_F(Interpreter, ARelativeDriveRootReachesTheProgramsAsTheSameDirectory) {
  const std::string relative = fs::relative(t.Host('D'), fs::current_path()).string();
  // Guards the test itself: with an absolute path here, the checks below would hold without any
  // conversion.
  ASSERT_NE(relative.front(), '/');
  t.drives.MapDrive('E', relative);
  t.MakeFolder('C', "DWG");
  ASSERT_TRUE(t.drives.ChangeDirectory("C:\\DWG"));
  Run("showenv > ENV.TXT");
  const std::string env = t.Read('C', "DWG/ENV.TXT");
  // The leading line end ties the match to the start of a variable, so a name or value that merely
  // contains this text is not taken for it.
  const std::size_t at = env.find("\nTAMLIN_DRIVE_E=");
  ASSERT_NE(at, std::string::npos) << env;
  const std::size_t start = at + std::string("\nTAMLIN_DRIVE_E=").size();
  const std::string root = env.substr(start, env.find('\n', start) - start);
  ASSERT_FALSE(root.empty());
  EXPECT_EQ(root.front(), '/') << root;
  // Compares the directories themselves and not their spelling, so a path through a symbolic link
  // still counts as the same place.
  EXPECT_TRUE(fs::equivalent(root, t.Host('D'))) << root;
}

// A relative search directory is taken from where the prompt runs, not from
// the DOS current directory the program is started in.
TEST_F(Interpreter, ARelativeSearchDirectory) {
  const std::string relative = fs::relative(programs, fs::current_path()).string();
  ASSERT_NE(relative.front(), '/');
  t.MakeFolder('C', "DWG");
  ASSERT_TRUE(t.drives.ChangeDirectory("C:\\DWG"));
  CommandInterpreter::Options options = Options();
  options.searchPath = {relative};
  // The program starts in the host folder of C:\DWG, where the relative path would lead somewhere
  // else. Finding probe shows that the path was resolved against the test's own working directory.
  CommandInterpreter(t.drives, options).RunLine("probe found");
  EXPECT_EQ(Screen(), "found\n");
}

// Whatever a line holds, the interpreter starts only the program its first
// word names, from the program directories, and hands the rest over as
// arguments without a shell.
TEST_F(Interpreter, ProgramLinesStartOnlyTheNamedProgram) {
  // Programs lying in the drives are never started.
  fs::copy_file("/bin/echo", t.Host('C', "EVIL"));
  // Made executable so that the refusal can only come from where the file lies and not from its
  // permissions.
  fs::permissions(t.Host('C', "EVIL"), fs::perms::owner_all);
  fs::copy_file("/bin/echo", t.Host('C', "TAMLIN/evil2"));
  fs::permissions(t.Host('C', "TAMLIN/evil2"), fs::perms::owner_all);
  ASSERT_TRUE(t.drives.ChangeDirectory("C:\\TAMLIN"));
  // The first word must be the plain name of a program in the search path. evil2 is refused though
  // it is in the current directory, a path is refused though it leads to a real program, and
  // probe.exe is refused though probe exists. Shell signs are ordinary characters of the name, so
  // probe;echo is one unknown word.
  struct Case {
    const char* line;
    const char* shown;
  } refused[] = {
      {"EVIL x", "Bad command or file name\n"},
      {"evil2 x", "Bad command or file name\n"},
      {"C:\\EVIL x", "Bad command or file name\n"},
      {"..\\EVIL x", "Bad command or file name\n"},
      {"/bin/echo x", "Bad command or file name\n"},
      {"../programs/probe x", "Bad command or file name\n"},
      {"probe.exe x", "Bad command or file name\n"},
      {"probe;echo x", "Bad command or file name\n"},
      {"probe|echo x", "Bad command or file name\n"},
      {"$(probe) x", "Bad command or file name\n"},
      {"`probe` x", "Bad command or file name\n"},
      {"probe&&echo x", "Bad command or file name\n"},
      {"pro?e x", "Bad command or file name\n"},
      {"*", "Bad command or file name\n"},
  };
  for (const Case& c : refused) {
    Run(c.line);
    EXPECT_EQ(Screen(), c.shown) << c.line;
  }
  // Drawing, directory and configuration names that DOS allows but a shell would read.
  for (const char* argument : {"C:\\DWG\\$(TOUCH)", "C:\\`TOUCH`\\A", "C:\\X&Y\\A", "C:\\A'B\\C", "C:\\%PATH%",
                               "C:\\~ROOT\\#1!", "-f$HOME.prp", "C:\\{A}\\^B", "C:\\DWG\\A;TOUCH", "x|y"}) {
    Run(std::string("probe ") + argument);
    // Echo gives back exactly the bytes that went in, so nothing was expanded, unquoted or split
    // on the way.
    EXPECT_EQ(Screen(), std::string(argument) + "\n");
  }
  EXPECT_FALSE(t.Exists('C', "TAMLIN/TOUCH"));
  // An executable text without an interpreter line is not handed to a shell either.
  WriteHost(programs / "script", "echo x > MARK\n");
  // The host cannot execute such a text by itself, and execvp and the shells then fall back on
  // running it with sh. The file MARK would betray such a fallback.
  fs::permissions(programs / "script", fs::perms::owner_all);
  Run("script");
  EXPECT_EQ(Screen(), "Bad command or file name\n");
  EXPECT_FALSE(t.Exists('C', "TAMLIN/MARK"));
  // The hand-off takes the same road.
  prompt::RunTypedLines(t.drives, "EVIL x\r$(probe)\r", Options());
  // Typed lines are echoed behind the prompt with an empty line before it, which RunLine does not
  // do for its own line.
  EXPECT_EQ(Screen(), "\nC:\\TAMLIN>EVIL x\nBad command or file name\n\nC:\\TAMLIN>$(probe)\nBad command or file name\n");
}

TEST_F(Interpreter, BatchFiles) {
  t.MakeFolder('C', "DWG");
  // The lines end in CR LF, CR or LF by turns, and all three must work within one file. The @ line
  // runs without being echoed; the label and the two blank lines leave no trace on the screen, not
  // even a prompt.
  t.Write('C', "TAMLIN/TaBatch.bat",
          "@probe quiet\r\n"
          ":LABEL\r\n"
          "\r\n"
          "   \r\n"
          "probe one\r"
          "NOSUCH\n"
          "CD C:\\DWG\r\n"
          "probe " + std::string(200, 'y') + "\r\n"
          "DEL C:\\TAMLIN\\TaBatch.bat\r\n"
          "probe never\r\n");
  ASSERT_TRUE(t.drives.ChangeDirectory("C:\\TAMLIN"));
  CommandInterpreter prompt(t.drives, Options());
  EXPECT_TRUE(prompt.RunBatchFile("TABATCH.BAT"));
  const std::string y(121, 'y');  // "probe " and 121 more: the line is cut at 127
  EXPECT_EQ(Screen(),
            "quiet\n"
            "\nC:\\TAMLIN>probe one\none\n"
            "\nC:\\TAMLIN>NOSUCH\nBad command or file name\n"
            "\nC:\\TAMLIN>CD C:\\DWG\n"
            "\nC:\\DWG>probe " + y + "\n" + y + "\n"
            "\nC:\\DWG>DEL C:\\TAMLIN\\TaBatch.bat\n");
  // With its own file deleted, the batch ends there, so the line "probe never" is neither echoed
  // nor run.
  EXPECT_FALSE(t.Exists('C', "TAMLIN/TaBatch.bat"));
  EXPECT_EQ(prompt.Prompt(), "C:\\DWG>");
  // Needed because the batch changed to C:\DWG, and a bare batch name is looked up in the current
  // directory.
  ASSERT_TRUE(t.drives.ChangeDirectory("C:\\TAMLIN"));
  EXPECT_FALSE(prompt.RunBatchFile("TABATCH.BAT"));
  EXPECT_EQ(Screen(), "Batch file missing: C:\\TAMLIN\\TABATCH.BAT\n");
}

// A damaged batch cannot drive the terminal: what the prompt shows of a line
// is each byte's code page 437 character, as DOS showed it.
TEST_F(Interpreter, EchoedLinesShowControlCodesAsTheirCharacters) {
  // The prompt counts towards the tab stops: "C:\TAMLIN>" takes 10 columns and NOSUCH 6, so the
  // tab at column 16 fills eight blanks to reach 24. The other rows expect UTF-8, so one byte of
  // the line can become two or three on the screen.
  struct Case {
    const char* line;
    const char* shown;  // after "C:\TAMLIN>"
  } cases[] = {
      {"\x1b[2J\x1b]0;x\x07", "\xE2\x86\x90[2J\xE2\x86\x90]0;x\xE2\x80\xA2"},
      {"A\x0e\x0f\x7f", "A\xE2\x99\xAB\xE2\x98\xBC\xE2\x8C\x82"},
      {"\x82T\xE9", "\xC3\xA9T\xCE\x98"},
      {"NOSUCH\tX", "NOSUCH        X"},  // the tab goes on to column 24
  };
  ASSERT_TRUE(t.drives.ChangeDirectory("C:\\TAMLIN"));
  for (const Case& c : cases) {
    t.Write('C', "TAMLIN/DAMAGED.BAT", std::string(c.line) + "\r\n");
    CommandInterpreter prompt(t.drives, Options());
    ASSERT_TRUE(prompt.RunBatchFile("DAMAGED.BAT"));
    EXPECT_EQ(Screen(), std::string("\nC:\\TAMLIN>") + c.shown + "\nBad command or file name\n") << c.line;
  }
  // The length is passed because the text contains a zero byte, which would otherwise end it. CR
  // LF becomes one line end and the zero byte a blank, while a CR on its own is shown as its
  // character.
  EXPECT_EQ(prompt::ScreenText(std::string("\x1b\r\n\0\r", 5)), "\xE2\x86\x90\n \xE2\x99\xAA");
}

TEST_F(Interpreter, ABatchNamingAnotherContinuesThere) {
  t.Write('C', "TAMLIN/FIRST.BAT", "probe 1\r\nSECOND\r\nprobe never\r\n");
  t.Write('C', "TAMLIN/second.bat", "probe 2\r\n");
  ASSERT_TRUE(t.drives.ChangeDirectory("C:\\TAMLIN"));
  // A batch is found by its name without the extension and in any letter case. SECOND takes over
  // for good, so the rest of the first batch is dropped.
  Run("first");
  EXPECT_EQ(Screen(), "\nC:\\TAMLIN>probe 1\n1\n\nC:\\TAMLIN>SECOND\n\nC:\\TAMLIN>probe 2\n2\n");
}

TEST_F(Interpreter, AProgramEndedByCtrlCEndsTheBatch) {
  // A host shell here is only the test's way to have a program end by SIGINT.
  Install("selfint", "/bin/sh");
  // The interpreter splits at blanks, but -c needs its whole command in one argument. ${IFS}
  // reaches the shell unchanged and becomes the blanks there, and $$ is the shell's own process
  // number, so it sends the signal to itself.
  t.Write('C', "TAMLIN/STOP.BAT", "probe 1\r\nselfint -c kill${IFS}-INT${IFS}$$\r\nprobe never\r\n");
  ASSERT_TRUE(t.drives.ChangeDirectory("C:\\TAMLIN"));
  Run("STOP");
  EXPECT_EQ(Screen(), "\nC:\\TAMLIN>probe 1\n1\n\nC:\\TAMLIN>selfint -c kill${IFS}-INT${IFS}$$\n^C\n");
  Run("probe after");
  EXPECT_EQ(Screen(), "after\n") << "the next line at the prompt runs again";
}

// The report of a batch with a program that fails and one that is missing;
// lines that start no program are not counted.
TEST_F(Interpreter, EveryBatchRunLeavesAReportAndASummary) {
  // The time of day is given in milliseconds, here nine hours, which makes the 09-00-00 in the
  // report's name. The clock stands still during the run, so each duration is 0.0 s.
  platform::FakeClock clock({2026, 3, 16, 9 * 3600 * 1000LL});
  // Of these five lines four count as program lines, NOSUCH among them although nothing could be
  // started. It and the exit status 1 of fails are the two failures; CD is left out.
  t.Write('C', "TAMLIN/JOB.BAT", "probe one\r\nCD \\DWG\r\nfails now\r\nNOSUCH x\r\nprobe two > OUT.TXT\r\n");
  ASSERT_TRUE(t.drives.ChangeDirectory("C:\\TAMLIN"));
  t.MakeFolder('C', "DWG");
  CommandInterpreter::Options options = Options();
  // The test does not create this folder; the run has to do so before it can leave its report.
  options.reportDirectory = (t.Root() / "state").string();
  options.printerDestination = "the file /x/LPT1.PRN";
  options.clock = &clock;
  CommandInterpreter prompt(t.drives, options);
  ASSERT_TRUE(prompt.RunBatchFile("JOB.BAT"));
  const std::string report = (t.Root() / "state" / "2026-03-16_09-00-00.txt").string();
  EXPECT_EQ(Screen(),
            "\nC:\\TAMLIN>probe one\none\n\nC:\\TAMLIN>CD \\DWG\n\nC:\\DWG>fails now\n"
            "\nC:\\DWG>NOSUCH x\nBad command or file name\n\nC:\\DWG>probe two > OUT.TXT\n"
            "\n4 program lines ran, 2 failed:\n"
            "  fails now   (exit status 1)\n"
            "  NOSUCH x   (Bad command or file name)\n"
            "The printer output (LPT1) went to the file /x/LPT1.PRN.\n"
            "The report of this run: " + report + "\n");
  // The screen shows only the failures, while the file has a row for each program line: when it
  // started, how long it took, its result and the line as written, redirection included.
  const std::string file = TestDrives::ReadHost(report);
  for (const char* line : {"2026-03-16 09:00:00      0.0 s  0                         probe one\n",
                           "2026-03-16 09:00:00      0.0 s  1                         fails now\n",
                           "2026-03-16 09:00:00      0.0 s  Bad command or file name  NOSUCH x\n",
                           "2026-03-16 09:00:00      0.0 s  0                         probe two > OUT.TXT\n",
                           "4 program lines ran, 2 failed:\n  fails now   (exit status 1)\n"})
    EXPECT_NE(file.find(line), std::string::npos) << line << " not in\n" << file;
  EXPECT_EQ(file.find("CD "), std::string::npos) << file;
  EXPECT_EQ(t.Read('C', "DWG/OUT.TXT"), "two\n") << "the batch itself runs as before";
}

TEST_F(Interpreter, TheHandOffTellsThatCtrlCStoppedTheBatch) {
  Install("selfint", "/bin/sh");
  t.Write('C', "TAMLIN/TABATCH.BAT", "selfint -c kill${IFS}-INT${IFS}$$\r\nprobe never\r\n");
  ASSERT_TRUE(t.drives.ChangeDirectory("C:\\TAMLIN"));
  // The caller learns of the interruption from the returned result, since the interpreter that ran
  // the batch is out of its reach.
  EXPECT_EQ(prompt::RunTypedLines(t.drives, "TaBatch\r", Options()).stoppedBy, SIGINT);
  EXPECT_EQ(Screen().find("never"), std::string::npos);
}

// A hang-up or SIGTERM stops the batch before its next line, with its report
// and summary finished, and no typed line runs after it.
TEST_F(Interpreter, AHangUpOrTerminationStopsTheBatchBeforeItsNextLine) {
  t.Write('C', "TAMLIN/TABATCH.BAT", "probe first\r\nprobe never\r\n");
  ASSERT_TRUE(t.drives.ChangeDirectory("C:\\TAMLIN"));
  for (const int signal : {SIGHUP, SIGTERM}) {
    CommandInterpreter::Options options = Options();
    // Each signal gets its own folder, so that the check for exactly one report holds in the
    // second round too.
    options.reportDirectory = (t.Root() / ("state" + std::to_string(signal))).string();
    int asked = 0;
    // Answers 0 the first time and the signal from then on, so "probe first" still runs and the
    // stop comes ahead of the second line. No real signal is sent to the test.
    options.stopSignal = [&] { return ++asked > 1 ? signal : 0; };
    EXPECT_EQ(prompt::RunTypedLines(t.drives, "TaBatch\rprobe typed\r", options).stoppedBy, signal);
    const std::string shown = Screen();
    EXPECT_NE(shown.find("\nfirst\n\nThe batch was stopped by " +
                         std::string(signal == SIGHUP ? "a hang-up (SIGHUP)" : "a termination signal (SIGTERM)") +
                         " at: probe first\n1 program line ran, none failed.\n"),
              std::string::npos)
        << shown;
    EXPECT_EQ(shown.find("never"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("typed"), std::string::npos) << shown;
    // The ^C mark belongs to an interruption from the keyboard; the other signals are named only
    // in the summary.
    EXPECT_EQ(shown.find("^C"), std::string::npos) << shown;
    const auto reports = prompt::ReportsIn(options.reportDirectory);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(TestDrives::ReadHost(reports[0]).find("\nEnded:   "), std::string::npos);
  }
}

TEST_F(Interpreter, ABatchStoppedByCtrlCSaysSoInItsReport) {
  Install("selfint", "/bin/sh");
  t.Write('C', "TAMLIN/STOP.BAT", "probe 1\r\nselfint -c kill${IFS}-INT${IFS}$$\r\nprobe never\r\n");
  ASSERT_TRUE(t.drives.ChangeDirectory("C:\\TAMLIN"));
  CommandInterpreter::Options options = Options();
  options.reportDirectory = (t.Root() / "state").string();
  CommandInterpreter prompt(t.drives, options);
  prompt.RunLine("STOP");
  const std::string shown = Screen();
  // The interrupted line counts as run and as failed, which gives two and one. The third line was
  // not reached and is not counted. The same text must appear on the screen and in the report.
  const std::string summary =
      "The batch was stopped by Ctrl+C at: selfint -c kill${IFS}-INT${IFS}$$\n"
      "2 program lines ran, 1 failed:\n"
      "  selfint -c kill${IFS}-INT${IFS}$$   (ended by Ctrl+C)\n";
  EXPECT_NE(shown.find("^C\n\n" + summary + "The report of this run: "), std::string::npos) << shown;
  EXPECT_EQ(shown.find("never"), std::string::npos) << shown;
  const auto reports = prompt::ReportsIn((t.Root() / "state").string());
  ASSERT_EQ(reports.size(), 1u);
  const std::string file = TestDrives::ReadHost(reports[0]);
  EXPECT_NE(file.find(summary), std::string::npos) << file;
  EXPECT_EQ(file.find("never"), std::string::npos) << file;
}

TEST(TypedLines, WhatWasEntered) {
  // Only a CR enters a line, so the C in "A\rB\rC" is dropped. A backspace removes the character
  // before it and does nothing on an empty line. A zero byte takes the next byte with it, as a key
  // without a character, so T, 0, 0x48, a gives "Ta". That literal is split because the a would
  // otherwise be read as part of the hex number.
  struct Case {
    std::string keys;
    std::vector<std::string> lines;
  } cases[] = {
      {"TaBatch\r", {"TaBatch"}},
      {"", {}},
      {"TaBatch", {}},
      {"A\rB\rC", {"A", "B"}},
      {"DIRR\b\r", {"DIR"}},
      {std::string("T\0\x48" "a\r", 5), {"Ta"}},
      {"\b\bX\r\r", {"X", ""}},
  };
  for (const Case& c : cases) EXPECT_EQ(prompt::TypedLines(c.keys), c.lines) << c.keys;
}

TEST_F(Interpreter, TheHandOffRunsTheTypedBatchFromTheCurrentDirectory) {
  t.MakeFolder('D', "WORK");
  t.Write('C', "TAMLIN/TABATCH.BAT", "probe plotting\r\nD:\r\nCD D:\\WORK\r\nDEL C:\\TAMLIN\\TaBatch.bat\r\n");
  ASSERT_TRUE(t.drives.ChangeDirectory("C:\\TAMLIN"));
  EXPECT_EQ(prompt::RunTypedLines(t.drives, "TaBatch\r", Options()).ExitStatus(), 0);
  EXPECT_EQ(Screen(),
            "\nC:\\TAMLIN>TaBatch\n"
            "\nC:\\TAMLIN>probe plotting\nplotting\n"
            "\nC:\\TAMLIN>D:\n"
            "\nD:\\>CD D:\\WORK\n"
            "\nD:\\WORK>DEL C:\\TAMLIN\\TaBatch.bat\n");
  // The change of drive made inside the batch outlasts the hand-off, because it was made in the
  // drives object the caller passed in.
  EXPECT_EQ(t.drives.CurrentDrive(), 'D');
  EXPECT_FALSE(t.Exists('C', "TAMLIN/TABATCH.BAT"));
}

}  // namespace
