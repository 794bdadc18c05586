#include "batch/batch_print.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "batch/scripts.h"

namespace {

std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\r\n";
  return text;
}

BatchPrintState ExampleState() {
  BatchPrintState state;
  state.startDrive = "C";
  state.programDrive = "D";
  state.programDirectory = "\\PLOT";
  state.programDriveStartDirectory = "\\WORK";
  return state;
}

// Stands in for the script files: records each call and hands back the names
// and switches a configuration of that name would give.
struct RecordingWriter {
  std::map<std::string, std::pair<std::string, std::string>> switches = {
      {"WIDE", {"-w ", "-d2 "}}, {"NARROW", {" ", "-d2 "}}, {"A", {"-w ", "-d1 "}}, {"B", {" ", "-d6 "}}};
  std::vector<std::pair<int, std::string>> calls;

  ScriptPairWriter Writer() {
    return [this](int counter, const std::string& configuration) {
      calls.emplace_back(counter, configuration);
      const auto& s = switches.at(configuration);
      return ConfigurationScripts{"TaB" + ScriptSequenceNumber(counter), "TaP" + ScriptSequenceNumber(counter),
                                  s.first, s.second};
    };
  }
};

std::vector<std::string> DrawingLines(const std::string& drawing, const std::string& plot, const std::string& ep) {
  return {"ACAD " + drawing + " " + plot, "EP -f" + drawing + ".prp -p " + ep, "DEL " + drawing + ".prp",
          "DIR " + drawing + ".dwg  > File.dat", "Tamsel", "DEL File.dat"};
}

std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

TEST(BatchFileTextTest, TheExampleListGivesTwentyFiveLines) {
  DrawingList list;
  AppendDrawing(list, "C:\\DWG\\", "PART1.DWG", "WIDE.CFG");
  AppendDrawing(list, "C:\\DWG\\", "PART2.DWG", "WIDE.CFG");
  AppendDrawing(list, "D:\\X\\", "PLAN.DWG", "NARROW.CFG");
  RecordingWriter writer;
  const std::string text = BatchFileText(list, ExampleState(), writer.Writer());

  const auto expected = Join({
      {"ACAD Reconfig TaB001"},
      DrawingLines("C:\\DWG\\PART1", "TaP001", "-w  -d2 "),
      DrawingLines("C:\\DWG\\PART2", "TaP001", "-w  -d2 "),
      {"ACAD Reconfig TaB002"},
      // Narrow paper: three blanks between -p and -d2.
      DrawingLines("D:\\X\\PLAN", "TaP002", "  -d2 "),
      {"ACAD Reconfig TaUser", "DEL Ta*.scr", "C:", "CD D:\\WORK", "DEL D:\\PLOT\\TaBatch.bat"},
  });
  ASSERT_EQ(expected.size(), 25u);
  EXPECT_EQ(text, Lines(expected));
  EXPECT_NE(text.find("EP -fC:\\DWG\\PART1.prp -p -w  -d2 \r\n"), std::string::npos);
  EXPECT_NE(text.find("EP -fD:\\X\\PLAN.prp -p   -d2 \r\n"), std::string::npos);
  EXPECT_EQ(writer.calls, (std::vector<std::pair<int, std::string>>{{1, "WIDE"}, {2, "NARROW"}}));
}

TEST(BatchFileTextTest, AConfigurationThatComesBackGetsANewPair) {
  DrawingList list;
  AppendDrawing(list, "C:\\DWG\\", "P1.DWG", "A.CFG");
  AppendDrawing(list, "C:\\DWG\\", "P2.DWG", "B.CFG");
  AppendDrawing(list, "C:\\DWG\\", "P3.DWG", "A.CFG");
  RecordingWriter writer;
  const std::string text = BatchFileText(list, ExampleState(), writer.Writer());
  const auto expected = Join({
      {"ACAD Reconfig TaB001"},
      DrawingLines("C:\\DWG\\P1", "TaP001", "-w  -d1 "),
      {"ACAD Reconfig TaB002"},
      DrawingLines("C:\\DWG\\P2", "TaP002", "  -d6 "),
      {"ACAD Reconfig TaB003"},
      DrawingLines("C:\\DWG\\P3", "TaP003", "-w  -d1 "),
      {"ACAD Reconfig TaUser", "DEL Ta*.scr", "C:", "CD D:\\WORK", "DEL D:\\PLOT\\TaBatch.bat"},
  });
  EXPECT_EQ(text, Lines(expected));
  EXPECT_EQ(writer.calls, (std::vector<std::pair<int, std::string>>{{1, "A"}, {2, "B"}, {3, "A"}}));
}

TEST(BatchFileTextTest, OneConfigurationOneReconfigurationAndTrimmedParts) {
  // Entries as the list keeps them, with extra blanks around the separator.
  DrawingList list{{"C:\\DWG\\PART1    \xB3 WIDE", "C:\\PART2   \xB3   WIDE  ", "C:\\DWG\\PART3    \xB3 WIDE"}};
  RecordingWriter writer;
  const std::string text = BatchFileText(list, ExampleState(), writer.Writer());
  EXPECT_EQ(writer.calls.size(), 1u);
  EXPECT_EQ(text.find("ACAD Reconfig TaB001\r\n"), 0u);
  EXPECT_EQ(text.find("ACAD Reconfig TaB", 1), std::string::npos);
  EXPECT_NE(text.find("\r\nACAD C:\\PART2 TaP001\r\n"), std::string::npos);
  EXPECT_NE(text.find("\r\nDIR C:\\PART2.dwg  > File.dat\r\n"), std::string::npos);
  EXPECT_EQ(text.find("  \xB3"), std::string::npos);
}

TEST(BatchFileTextTest, ProgramInARootAndStartedInTheRoot) {
  DrawingList list;
  AppendDrawing(list, "E:\\", "PLAN.DWG", "WIDE.CFG");
  BatchPrintState state = ExampleState();
  state.startDrive = "E";
  state.programDirectory = "";
  state.programDriveStartDirectory = "\\";
  RecordingWriter writer;
  const std::string text = BatchFileText(list, state, writer.Writer());
  const std::string closing = Lines({"ACAD Reconfig TaUser", "DEL Ta*.scr", "E:", "CD D:\\", "DEL D:\\TaBatch.bat"});
  ASSERT_GE(text.size(), closing.size());
  EXPECT_EQ(text.substr(text.size() - closing.size()), closing);
}

}  // namespace
