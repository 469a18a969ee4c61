// Inline SVG charts with ticked axes, for the bot's and the balance lab's pages.
#include "app/bot/SvgPlot.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

namespace Ombrask::App {

namespace {

// Builds a chart as SVG text. The constructor fixes the two data ranges, X and Y map data values
// linearly into the picture, and the drawing methods append elements to the shared _body, which
// Finish wraps with the background. SVG paints in document order, so what is drawn later covers
// what came before: Axes belongs first if its grid is to lie beneath the data. Nothing is clipped
// or clamped, so values outside the ranges land outside the plotting area.
constexpr double kCharacterWidth = 0.54;  // of the font size, for the labels' room

// Whole numbers go through an integer because {:g} keeps six significant digits: 1200000 would
// come out as 1.2e+06. The rest keeps {:g}, which hides rounding noise, so 0.30000000000000004
// prints as 0.3. A whole value must fit a long long.
std::string Number(double value) {
    if (std::abs(value - std::round(value)) < 1e-9) return fmt::format("{}", static_cast<long long>(std::llround(value)));
    return fmt::format("{:g}", value);
}

std::string Title(const std::string& title) { return title.empty() ? std::string() : "<title>" + EscapeXml(title) + "</title>"; }

}  // namespace

std::vector<double> NiceTicks(double low, double high, int count) {
    std::vector<double> ticks;
    if (!std::isfinite(low) || !std::isfinite(high) || count < 1) return ticks;
    if (high < low) std::swap(low, high);
    if (high - low < 1e-12) high = low + 1;
    // The step is the first of 1, 2, 5 or 10 times the power of ten that is no smaller than an
    // even division, so there can be fewer ticks than asked for. For 0 to 120 with count 5, rough
    // is 24 and power 10; 10 and 20 are too small, 50 is taken, and the ticks are 0, 50 and 100.
    const double rough = (high - low) / count;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    double step = power;
    for (const double factor : {1.0, 2.0, 5.0, 10.0})
        if (factor * power >= rough) {
            step = factor * power;
            break;
        }
    // The slack of a billionth of a step keeps the end ticks when division or repeated adding is
    // off by a rounding error. A tick that should be zero is stored as exactly 0.0, not as a tiny
    // remainder or a negative zero.
    for (double tick = std::ceil(low / step - 1e-9) * step; tick <= high + step * 1e-9; tick += step)
        ticks.push_back(std::abs(tick) < step * 1e-9 ? 0.0 : tick);
    return ticks;
}

// Works byte by byte, so UTF-8 text passes through intact. Text that is already escaped is escaped
// again: "&lt;" becomes "&amp;lt;". The apostrophe stays as it is, so the result suits element
// text and double-quoted attributes.
std::string EscapeXml(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

SvgPlot::SvgPlot(const SvgPlotSettings& settings, std::pair<double, double> xRange, std::pair<double, double> yRange)
    : _settings(settings), _x(xRange), _y(yRange), _legendX(settings.Left) {
    // The negated comparison also catches a range whose second end is NaN. A descending range is
    // kept and turns the axis round.
    for (auto* range : {&_x, &_y})
        if (!(std::abs(range->second - range->first) > 1e-12)) range->second = range->first + 1;
}

double SvgPlot::X(double value) const {
    const double width = _settings.Width - _settings.Left - _settings.Right;
    return _settings.Left + (value - _x.first) / (_x.second - _x.first) * width;
}

// SVG counts y downwards, so the value is subtracted from the bottom edge. With the default
// settings and a range of 0 to 120, the value 0 lands at 206, 60 at 117 and 120 at 28.
double SvgPlot::Y(double value) const {
    const double height = _settings.Height - _settings.Top - _settings.Bottom;
    return _settings.Height - _settings.Bottom - (value - _y.first) / (_y.second - _y.first) * height;
}

void SvgPlot::Axes(const std::string& xName, const std::string& yName, bool yTicks) {
    const double left = _settings.Left, right = _settings.Width - _settings.Right;
    const double top = _settings.Top, bottom = _settings.Height - _settings.Bottom;
    for (const double tick : NiceTicks(_x.first, _x.second, 10)) {
        if (tick < _x.first - 1e-9 || tick > _x.second + 1e-9) continue;
        _body += fmt::format("<line x1=\"{0:.1f}\" y1=\"{1:.1f}\" x2=\"{0:.1f}\" y2=\"{2:.1f}\" stroke=\"#e2dccd\"/>"
                             "<line x1=\"{0:.1f}\" y1=\"{2:.1f}\" x2=\"{0:.1f}\" y2=\"{3:.1f}\" stroke=\"#555\"/>"
                             "<text x=\"{0:.1f}\" y=\"{4:.1f}\" font-size=\"11\" text-anchor=\"middle\">{5}</text>\n",
                             X(tick), top, bottom, bottom + 4, bottom + 16, Number(tick));
    }
    // Sorted first, so that a y range given from high to low passes the filter below and still
    // gets its ticks.
    const double yLow = std::min(_y.first, _y.second), yHigh = std::max(_y.first, _y.second);
    for (const double tick : yTicks ? NiceTicks(yLow, yHigh, 5) : std::vector<double>()) {
        if (tick < yLow - 1e-9 || tick > yHigh + 1e-9) continue;
        _body += fmt::format("<line x1=\"{0:.1f}\" y1=\"{1:.1f}\" x2=\"{2:.1f}\" y2=\"{1:.1f}\" stroke=\"#e2dccd\"/>"
                             "<line x1=\"{3:.1f}\" y1=\"{1:.1f}\" x2=\"{0:.1f}\" y2=\"{1:.1f}\" stroke=\"#555\"/>"
                             "<text x=\"{4:.1f}\" y=\"{5:.1f}\" font-size=\"11\" text-anchor=\"end\">{6}</text>\n",
                             left, Y(tick), right, left - 4, left - 7, Y(tick) + 4, Number(tick));
    }
    // Drawn after the grid so that the dark frame covers the pale grid lines that fall on it.
    _body += fmt::format("<line x1=\"{0:.1f}\" y1=\"{1:.1f}\" x2=\"{2:.1f}\" y2=\"{1:.1f}\" stroke=\"#555\"/>"
                         "<line x1=\"{0:.1f}\" y1=\"{3:.1f}\" x2=\"{0:.1f}\" y2=\"{1:.1f}\" stroke=\"#555\"/>\n",
                         left, bottom, right, top);
    if (!xName.empty())
        _body += fmt::format("<text x=\"{:.1f}\" y=\"{:.1f}\" font-size=\"11\" text-anchor=\"end\">{}</text>\n", right,
                             bottom + 30, EscapeXml(xName));
    if (!yName.empty())
        _body += fmt::format("<text x=\"4\" y=\"{:.1f}\" font-size=\"11\">{}</text>\n", top - 8, EscapeXml(yName));
}

void SvgPlot::Line(const std::vector<std::pair<double, double>>& points, const std::string& color, double width) {
    if (points.empty()) return;
    std::string list;
    for (const auto& [x, y] : points) list += fmt::format("{:.1f},{:.1f} ", X(x), Y(y));
    _body += fmt::format("<polyline fill=\"none\" stroke=\"{}\" stroke-width=\"{:g}\" points=\"{}\"/>\n", color, width, list);
}

void SvgPlot::Band(const std::vector<double>& x, const std::vector<double>& low, const std::vector<double>& high,
                   const std::string& color, double opacity) {
    // Lists of unequal length are cut to the shortest.
    const std::size_t n = std::min({x.size(), low.size(), high.size()});
    if (n == 0) return;
    std::string list;
    for (std::size_t i = 0; i < n; ++i) list += fmt::format("{:.1f},{:.1f} ", X(x[i]), Y(high[i]));
    // The outline runs forward along the high values and back along the low ones, so its sides
    // don't cross. The index is unsigned: testing before the decrement lets it stop after 0, where
    // a test for i >= 0 would never end.
    for (std::size_t i = n; i-- > 0;) list += fmt::format("{:.1f},{:.1f} ", X(x[i]), Y(low[i]));
    _body += fmt::format("<polygon fill=\"{}\" fill-opacity=\"{:g}\" stroke=\"none\" points=\"{}\"/>\n", color, opacity, list);
}

void SvgPlot::VerticalMark(double x, const std::string& color, const std::string& title, bool dashed) {
    _body += fmt::format("<line x1=\"{0:.1f}\" y1=\"{1:.1f}\" x2=\"{0:.1f}\" y2=\"{2:.1f}\" stroke=\"{3}\"{4}>{5}</line>\n", X(x),
                         _settings.Top, _settings.Height - _settings.Bottom, color,
                         dashed ? " stroke-dasharray=\"4 3\"" : "", Title(title));
}

void SvgPlot::PinMark(double x, const std::string& color, const std::string& title) {
    const double at = X(x), top = _settings.Top;
    _body += fmt::format("<polygon points=\"{:.1f},{:.1f} {:.1f},{:.1f} {:.1f},{:.1f}\" fill=\"{}\">{}</polygon>\n", at - 4, top,
                         at + 4, top, at, top + 7, color, Title(title));
}

void SvgPlot::Box(double x0, double y0, double x1, double y1, const std::string& fill, const std::string& stroke,
                  const std::string& title) {
    // A rect needs its top left corner and a size that isn't negative, so the corners may come in
    // either order. Sides are at least 1 unit long, which keeps a very short span visible.
    const double left = std::min(X(x0), X(x1)), top = std::min(Y(y0), Y(y1));
    _body += fmt::format("<rect x=\"{:.1f}\" y=\"{:.1f}\" width=\"{:.1f}\" height=\"{:.1f}\" fill=\"{}\" stroke=\"{}\">{}</rect>\n",
                         left, top, std::max(1.0, std::abs(X(x1) - X(x0))), std::max(1.0, std::abs(Y(y1) - Y(y0))), fill,
                         stroke, Title(title));
}

void SvgPlot::Segment(double x0, double y0, double x1, double y1, const std::string& color, double width) {
    _body += fmt::format("<line x1=\"{:.1f}\" y1=\"{:.1f}\" x2=\"{:.1f}\" y2=\"{:.1f}\" stroke=\"{}\" stroke-width=\"{:g}\"/>\n",
                         X(x0), Y(y0), X(x1), Y(y1), color, width);
}

void SvgPlot::Dot(double x, double y, const std::string& color, const std::string& title) {
    _body += fmt::format("<circle cx=\"{:.1f}\" cy=\"{:.1f}\" r=\"3\" fill=\"{}\">{}</circle>\n", X(x), Y(y), color, Title(title));
}

void SvgPlot::Label(double x, double y, const std::string& text, double size, const std::string& color) {
    // An estimate from the byte count, so characters of several bytes count more than once. Ten
    // letters at size 12 take 64.8 units; in a picture 900 wide the label turns once X(x) passes
    // 833.2.
    const double room = static_cast<double>(text.size()) * size * kCharacterWidth;
    const double at = X(x);
    const bool turned = at + room > _settings.Width - 2;
    _body += fmt::format("<text x=\"{:.1f}\" y=\"{:.1f}\" font-size=\"{:g}\" fill=\"{}\"{}>{}</text>\n", turned ? at - 4 : at + 4,
                         Y(y), size, color, turned ? " text-anchor=\"end\"" : "", EscapeXml(text));
}

void SvgPlot::LabelBefore(double x, double y, const std::string& text, double size, const std::string& color) {
    _body += fmt::format("<text x=\"{:.1f}\" y=\"{:.1f}\" font-size=\"{:g}\" fill=\"{}\" text-anchor=\"end\">{}</text>\n", X(x) - 4,
                         Y(y), size, color, EscapeXml(text));
}

// Counts the gap of 4 that Label leaves out of its own test, so a text accepted here is not turned
// by Label.
bool SvgPlot::Fits(double x, const std::string& text, double size) const {
    return X(x) + 4 + static_cast<double>(text.size()) * size * kCharacterWidth <= _settings.Width - 2;
}

// Only y is in data units. A third of the font size lowers the baseline to centre the text on y.
// It stands where Axes puts the y numbers, so rows go with yTicks off.
void SvgPlot::RowLabel(double y, const std::string& text, double size) {
    _body += fmt::format("<text x=\"{:.1f}\" y=\"{:.1f}\" font-size=\"{:g}\" text-anchor=\"end\">{}</text>\n", _settings.Left - 7,
                         Y(y) + size / 3, size, EscapeXml(text));
}

void SvgPlot::Legend(const std::string& name, const std::string& color) {
    _body += fmt::format("<rect x=\"{:.0f}\" y=\"6\" width=\"12\" height=\"12\" fill=\"{}\"/>"
                         "<text x=\"{:.0f}\" y=\"17\" font-size=\"12\">{}</text>\n",
                         _legendX, color, _legendX + 16, EscapeXml(name));
    // The 28 units are the square of 12, the gap of 4 and 12 before the next entry. A name of four
    // letters moves the next square on by 53.92. Entries stay in one row.
    _legendX += 28 + static_cast<double>(name.size()) * 12 * kCharacterWidth;
}

std::string SvgPlot::Finish() {
    std::string svg = fmt::format(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100%\" viewBox=\"0 0 {0:g} {1:g}\" "
        "preserveAspectRatio=\"xMinYMin meet\" style=\"max-width:100%;height:auto\">\n"
        "<rect width=\"{0:g}\" height=\"{1:g}\" fill=\"#fbf8f1\"/>\n",
        _settings.Width, _settings.Height);
    svg += _body;
    // The drawn elements are used up here, so a second call returns just the background.
    _body.clear();
    return svg + "</svg>\n";
}

}  // namespace Ombrask::App
