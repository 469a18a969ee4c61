// A chart drawn as inline SVG for the report pages: a plotting area with numbered
// ticks on both axes, and lines, bands, bars, marks and labels placed in the data's
// own units. The picture scales to the width of the page (its viewBox keeps the
// proportions); labels near the right edge are turned to end there instead of
// running past it.
//
//   SvgPlot plot({.Width = 900, .Height = 240}, {0, 20}, {0, 120});
//   plot.Axes("min", "wood");
//   plot.Line(points, "#8a5a2b");
//   std::string svg = plot.Finish();
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace Ombrask::App {

/// Round steps for an axis from `low` to `high`: about `count` values of 1, 2 or 5
/// times a power of ten, covering the range. Empty when the range is not finite.
std::vector<double> NiceTicks(double low, double high, int count = 6);

/// `text` with the characters that HTML and SVG give a meaning (& < > ") escaped.
std::string EscapeXml(const std::string& text);

struct SvgPlotSettings {
    double Width = 900;   // in the picture's own units (pixels at 100 % zoom)
    double Height = 240;
    double Left = 56;     // room for the y axis' numbers
    double Right = 20;
    double Top = 28;      // room for the legend
    double Bottom = 34;   // room for the x axis' numbers and name
};

class SvgPlot {
public:
    /// A plot of x over [xRange.first, xRange.second] and y likewise; an empty range
    /// is widened by one so that nothing divides by zero.
    SvgPlot(const SvgPlotSettings& settings, std::pair<double, double> xRange, std::pair<double, double> yRange);

    /// The frame, the grid and the numbered ticks of both axes (of x only without
    /// `yTicks`), with their names.
    void Axes(const std::string& xName, const std::string& yName, bool yTicks = true);
    /// A polyline through the points, in data units.
    void Line(const std::vector<std::pair<double, double>>& points, const std::string& color, double width = 2);
    /// A filled band between `low` and `high`, both sampled at the same x values.
    void Band(const std::vector<double>& x, const std::vector<double>& low, const std::vector<double>& high,
              const std::string& color, double opacity = 0.25);
    /// A vertical line across the plot at x, with an optional tooltip.
    void VerticalMark(double x, const std::string& color, const std::string& title = {}, bool dashed = false);
    /// A small triangle under the plot's top edge at x (a moment such as a purchase).
    void PinMark(double x, const std::string& color, const std::string& title = {});
    /// A rectangle from (x0, y0) to (x1, y1) in data units.
    void Box(double x0, double y0, double x1, double y1, const std::string& fill, const std::string& stroke,
             const std::string& title = {});
    /// A line from (x0, y0) to (x1, y1) in data units.
    void Segment(double x0, double y0, double x1, double y1, const std::string& color, double width = 1.5);
    /// A dot at (x, y) in data units.
    void Dot(double x, double y, const std::string& color, const std::string& title = {});
    /// Text at (x, y) in data units, starting there; turned to end there when it would
    /// run past the right edge (about 6.5 units a character at this size).
    void Label(double x, double y, const std::string& text, double size = 12, const std::string& color = "#2b2418");
    /// Text at (x, y) in data units that ends a little before x.
    void LabelBefore(double x, double y, const std::string& text, double size = 12, const std::string& color = "#2b2418");
    /// Whether `text` written from x at `size` stays inside the picture.
    bool Fits(double x, const std::string& text, double size = 12) const;
    /// Text in the picture's own units, left of the plotting area (the y axis' names for rows).
    void RowLabel(double y, const std::string& text, double size = 12);
    /// A coloured square and a name in the legend row above the plot.
    void Legend(const std::string& name, const std::string& color);
    /// The finished <svg> element.
    std::string Finish();

    double X(double value) const;
    double Y(double value) const;

private:
    SvgPlotSettings _settings;
    std::pair<double, double> _x;
    std::pair<double, double> _y;
    std::string _body;
    double _legendX = 0;
};

}  // namespace Ombrask::App
