/*
 * Pins down how a drawing is recognised from its opening bytes and how DXF text is parsed, refused
 * and copied with new header variables. Parsing hands back either a drawing or nothing plus a
 * message in problem, so the tests assert the result before using it and print the message when
 * that fails. Sample text comes from dxf_samples or is spelled out inline, because line endings
 * and line numbers are part of what is checked.
 */
#include "outside/dxf_file.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/dxf_samples.h"

namespace {

using outside::DrawingKind;
using outside::DxfDrawing;
using outside::IdentifyDrawing;

TEST(DrawingFiles, WhatAFileHoldsFromItsFirstBytes) {
  const struct {
    // A std::string made from a plain literal stops at the first NUL, so the binary DXF case
    // appends its NUL as a separate char. The byte order mark case splits its literal because the
    // hex escape would otherwise take in the 0 that follows.
    std::string bytes;
    DrawingKind kind;
    const char* version;
    bool readable;
  } cases[] = {
      {"", DrawingKind::Empty, "", false},
      {std::string("AutoCAD Binary DXF\r\n\x1a") + '\0', DrawingKind::BinaryDxf, "", false},
      {"AC1032\0\0\0\0\0\0", DrawingKind::Dwg, "AC1032", true},
      {"AC1009 and the rest", DrawingKind::Dwg, "AC1009", true},
      {"AC1.40", DrawingKind::Dwg, "AC1.40", true},
      {"MC0.0\0", DrawingKind::Dwg, "MC0.0", true},
      {"AC1040\x01\x02", DrawingKind::Dwg, "AC1040", false},
      {"  0\r\nSECTION\r\n", DrawingKind::AsciiDxf, "", false},
      {"999\nmade by hand\n  0\nSECTION\n", DrawingKind::AsciiDxf, "", false},
      {"\xEF\xBB\xBF" "0\nSECTION\n", DrawingKind::AsciiDxf, "", false},
      {"ACME drawing notes\n", DrawingKind::Other, "", false},
      {"SECTION\n", DrawingKind::Other, "", false},
      {"0", DrawingKind::Other, "", false},
  };
  for (const auto& c : cases) {
    const auto format = IdentifyDrawing(c.bytes);
    EXPECT_EQ(format.kind, c.kind) << c.bytes;
    EXPECT_EQ(format.dwgVersion, c.version) << c.bytes;
    EXPECT_EQ(format.dwgReadable, c.readable) << c.bytes;
  }
}

TEST(DrawingFiles, AWholeDxfGivesItsHeaderPoints) {
  std::string problem;
  // The sample is laid out in inches and scaled by 25.4, so its lowest x of -2 is written as
  // -50.800000 and must read back as -50.8.
  const auto drawing = DxfDrawing::Parse(dxf_samples::TestDrawing(25.4), problem);
  ASSERT_TRUE(drawing) << problem;
  const auto low = drawing->HeaderPoint("$EXTMIN");
  const auto high = drawing->HeaderPoint("$LIMMAX");
  ASSERT_TRUE(low && high);
  EXPECT_DOUBLE_EQ(low->x, -2 * 25.4);
  EXPECT_DOUBLE_EQ(low->y, -1.5 * 25.4);
  EXPECT_DOUBLE_EQ(high->x, 24 * 25.4);
  EXPECT_DOUBLE_EQ(high->y, 14 * 25.4);
  // The sample header never writes $PINSBASE, so this is the missing-variable case; $ACADVER below
  // is present but carries text under code 1.
  EXPECT_FALSE(drawing->HeaderPoint("$PINSBASE"));
  EXPECT_FALSE(drawing->HeaderPoint("$ACADVER")) << "not a point";
}

TEST(DrawingFiles, DamagedDxfTextIsRefusedWithWhereItIsDamaged) {
  // The last 8 bytes are exactly the closing 0 and EOF pair, so the first case loses that pair and
  // nothing else. Changing the end of this text means changing that 8.
  const std::string good = "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n 10\n1\n  0\nENDSEC\n  0\nEOF\n";
  const struct {
    std::string bytes;
    const char* problem;
  } cases[] = {
      {good.substr(0, good.size() - 8), "the DXF text is cut short: it does not end with EOF"},
      {"  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n  0\nEOF\n", "the DXF text is damaged: its ENTITIES section does not end"},
      {"  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n", "the DXF text is cut short: its ENTITIES section does not end"},
      {"  0\nSECTION\n  2\nENTITIES\n  0\nLINE\nX10\n1\n  0\nENDSEC\n  0\nEOF\n",
       "the DXF text is damaged at line 7: a group code that is not a number, or a code without its value"},
      {"  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n 10", "the DXF text is damaged at line 7: a group code that is not a number, or a code without its value"},
      {"  0\nSECTION\n  0\nEOF\n", "the DXF text is damaged at line 3: a section without a name"},
      {"  0\nLINE\n  0\nEOF\n", "the DXF text is damaged at line 1: \"LINE\" where a section should begin"},
      {std::string(good).replace(good.find('\n'), 1, "\r"), "the DXF text is damaged at line 1: a group code that is not a number, or a code without its value"},
  };
  for (const auto& c : cases) {
    std::string problem;
    EXPECT_FALSE(DxfDrawing::Parse(c.bytes, problem)) << c.bytes;
    EXPECT_EQ(problem, c.problem) << c.bytes;
  }
  std::string problem;
  // Parsing stops at EOF, so trailing text does no harm, and the final EOF needs no line end.
  EXPECT_TRUE(DxfDrawing::Parse(good + "anything after EOF", problem)) << problem;
  EXPECT_TRUE(DxfDrawing::Parse("  0\nEOF", problem)) << "an empty drawing: " << problem;
}

// The copy carries our variables in place of its own of the same names, and
// every other byte as it was, its CR LF line ends too.
TEST(DrawingFiles, HeaderVariablesReplacedInACopy) {
  const std::string header = "  0\r\nSECTION\r\n  2\r\nHEADER\r\n  9\r\n$ACADVER\r\n  1\r\nAC1009\r\n"
                             "  9\r\n$PLIMMAX\r\n 10\r\n12.0\r\n 20\r\n9.0\r\n  9\r\n$EXTMIN\r\n 10\r\n1\r\n 20\r\n2\r\n"
                             "  9\r\n$PSVPSCALE\r\n 40\r\n0.0\r\n  0\r\nENDSEC\r\n";
  // Kept apart from the header so that the expected copy can end with the very same bytes.
  const std::string rest = "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n  0\r\nENDSEC\r\n  0\r\nEOF\r\n";
  std::string problem;
  const auto drawing = DxfDrawing::Parse(header + rest, problem);
  ASSERT_TRUE(drawing) << problem;
  const std::string copy = drawing->WithHeaderVariables(
      {{"$PLIMMAX", {{10, "21.25"}, {20, "13.59"}}}, {"$PSVPSCALE", {{40, "1.0"}}}, {"$INSUNITS", {{70, "1"}}}});
  // Replaced variables leave their old places and come after the kept ones, just before ENDSEC, in
  // the order they were passed. $INSUNITS was not in the header and is simply added.
  EXPECT_EQ(copy, "  0\r\nSECTION\r\n  2\r\nHEADER\r\n  9\r\n$ACADVER\r\n  1\r\nAC1009\r\n"
                  "  9\r\n$EXTMIN\r\n 10\r\n1\r\n 20\r\n2\r\n"
                  "  9\r\n$PLIMMAX\r\n 10\r\n21.25\r\n 20\r\n13.59\r\n  9\r\n$PSVPSCALE\r\n 40\r\n1.0\r\n"
                  "  9\r\n$INSUNITS\r\n 70\r\n1\r\n  0\r\nENDSEC\r\n" + rest);
  const auto again = DxfDrawing::Parse(copy, problem);
  ASSERT_TRUE(again) << problem;
  EXPECT_DOUBLE_EQ(again->HeaderPoint("$PLIMMAX")->x, 21.25);

  // No header at all: one is made before the first section.
  const auto bare = DxfDrawing::Parse("999\nhand made\n  0\nSECTION\n  2\nENTITIES\n  0\nENDSEC\n  0\nEOF\n", problem);
  ASSERT_TRUE(bare) << problem;
  // The leading 999 remark stays first, and the new lines end in LF alone because this drawing's
  // lines do.
  EXPECT_EQ(bare->WithHeaderVariables({{"$INSUNITS", {{70, "1"}}}}),
            "999\nhand made\n  0\nSECTION\n  2\nHEADER\n  9\n$INSUNITS\n 70\n1\n  0\nENDSEC\n"
            "  0\nSECTION\n  2\nENTITIES\n  0\nENDSEC\n  0\nEOF\n");
}

}  // namespace
