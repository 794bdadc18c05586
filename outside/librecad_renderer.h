// The plot drawn by LibreCAD's command line, "librecad dxf2pdf" (Debian's
// 2.2.0), run headless. In that version its paper, resolution and output
// options take no value, so the page and the drawing's place and scale on it
// go in through the HEADER of the copy it is given: $PLIMMIN/$PLIMMAX the
// paper, $PINSBASE where the drawing's origin lies on it, $PSVPSCALE the
// scale, $INSUNITS the unit (inches here, whatever the drawing's own). Its
// margins option clips the page to the area plotted.
//
// LibreCAD draws at 1200 dots per inch on the page Qt makes of the paper:
// Qt rounds the paper to whole points, or takes a standard size within three
// points of it instead, and LibreCAD then takes its dots per millimetre as
// the page's dots over the page's whole millimetres, so a page of fractional
// millimetres comes out up to 0.1 % small or large. The scale and the origin
// are corrected for exactly that page, and the PDF's page is then given the
// plotting area's own size (the drawing keeps its place: it is drawn from the
// page's lower-left corner).
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "outside/dxf_file.h"
#include "outside/helper_program.h"
#include "outside/plot_layout.h"

namespace outside {

// The page Qt makes for LibreCAD: whole points, and the whole millimetres
// LibreCAD divides by.
struct QtPage {
  long widthPoints = 0;
  long heightPoints = 0;
  long widthMm = 0;
  long heightMm = 0;
  // LibreCAD's dots per millimetre on it.
  double DotsPerMillimetre() const;
  bool operator==(const QtPage& other) const = default;
};

// The page Qt makes of a paper of these inches when it takes no standard
// size for it.
QtPage QtPageOfPaper(double widthInches, double heightInches);
// The page of these points (Qt's standard size that LibreCAD drew on).
QtPage QtPageOfPoints(long widthPoints, long heightPoints);

struct LibreCadPage {
  std::vector<HeaderVariable> header;  // the variables for the copy's HEADER
  std::string margins;                 // "-f" option: left,top,right,bottom in mm
};

// What LibreCAD is told for the layout on that page, or nothing with the
// reason when it cannot draw it (a scale it takes for none, an origin beyond
// its reach).
std::optional<LibreCadPage> LibreCadPageFor(const PlotLayout& layout, const QtPage& page, std::string& problem);

// The plot of the drawing as the layout says, as the bytes of a one-page
// monochrome vector PDF, made in the work folder (LibreCAD's home too); each
// run of LibreCAD has at most limit.
StepResult DrawWithLibreCad(const DxfDrawing& drawing, const PlotLayout& layout, const std::string& workFolder,
                            std::chrono::seconds limit, const platform::InterruptCatcher& catcher, std::string& pdf);

// The page size of a PDF's pages in points (its MediaBox); false when it has
// none.
bool PdfPageSize(const std::string& pdf, double& width, double& height);
// Gives every MediaBox of the PDF this size in points, keeping the file's
// length (so its cross-reference table stays right); false when one could not
// be written in the room there is.
bool SetPdfPageSize(std::string& pdf, double width, double height);

}  // namespace outside
