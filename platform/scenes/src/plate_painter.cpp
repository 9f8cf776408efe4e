// The plate picture: paper, border, the country band or region box, the
// number and the dirt, at one pixel per millimetre.
#include "vehicle_textures.h"

#include <opencv2/imgproc.hpp>

#include <cmath>
#include <numbers>

namespace plenar_scenes {

namespace {

// Copies a format's colour bytes into a Scalar in the same blue-green-red order as the plate's
// CV_8UC3 pixels.
cv::Scalar Bgr(const unsigned char (&c)[3])
{
    return {static_cast<double>(c[0]), static_cast<double>(c[1]), static_cast<double>(c[2])};
}

const cv::Scalar kEuBlue(153, 51, 0);
const cv::Scalar kWhite(245, 245, 245);
const cv::Scalar kStarYellow(0, 204, 255);

void PaintEuBand(cv::Mat& plate, const plate_format& f)
{
    // The band is 45/520 of the width, so 45 pixels on a 520-pixel plate; twelve stars sit 30
    // degrees apart on a ring of 0.3 band widths centred 30 percent down, and the country code
    // fills the band's lower part in font 2.
    const int band = plate.cols * 45 / 520;
    cv::rectangle(plate, cv::Rect(0, 0, band, plate.rows), kEuBlue, cv::FILLED);
    const cv::Point centre(band / 2, plate.rows * 30 / 100);
    const double radius = band * 0.3;
    for (int i = 0; i < 12; ++i) {
        const double a = i * std::numbers::pi / 6;
        cv::circle(plate, centre + cv::Point(static_cast<int>(radius * std::cos(a)), static_cast<int>(radius * std::sin(a))),
                   std::max(1, band / 22), kStarYellow, cv::FILLED, cv::LINE_AA);
    }
    DrawFittedText(plate, cv::Rect(band / 8, plate.rows * 58 / 100, band * 3 / 4, plate.rows * 32 / 100), f.band, 2,
                   kWhite);
}

void PaintNumber(cv::Mat& plate, const planned_vehicle& v)
{
    const plate_format& f = *v.format;
    const cv::Scalar ink = Bgr(f.ink);
    // Box positions are fractions of a 520-wide, 100-high reference, so each layout scales with
    // the plate's own size; the eu text box starts at 55/520, just right of the band.
    const int w = plate.cols;
    const int h = plate.rows;
    switch (f.layout) {
    case plate_layout::eu:
        PaintEuBand(plate, f);
        DrawFittedText(plate, cv::Rect(w * 55 / 520, h * 14 / 100, w * 455 / 520, h * 72 / 100), v.plate.glyphs,
                       v.font, ink);
        break;
    case plate_layout::ru: {
        // The series and number on the left, the region code and "RUS" in a
        // box on the right.
        const std::string series = v.plate.glyphs.substr(0, 6);
        // The region is everything after the sixth glyph: for "X123AB77" the series is "X123AB"
        // and the region "77".
        const std::string region = v.plate.glyphs.substr(6);
        // The divider sits at 400/520 of the width; the region takes the upper 58 percent of the
        // box to its right and the band text a strip below it.
        const int split = w * 400 / 520;
        DrawFittedText(plate, cv::Rect(w * 12 / 520, h * 12 / 100, split - w * 20 / 520, h * 76 / 100), series, v.font,
                       ink);
        cv::line(plate, cv::Point(split, 0), cv::Point(split, h), ink, std::max(1, h / 28));
        DrawFittedText(plate, cv::Rect(split + w * 8 / 520, h * 8 / 100, w - split - w * 16 / 520, h * 58 / 100),
                       region, v.font, ink);
        DrawFittedText(plate, cv::Rect(split + w * 12 / 520, h * 70 / 100, w - split - w * 24 / 520, h * 22 / 100),
                       f.band, 1, ink, 0.7);
        break;
    }
    case plate_layout::us:
        DrawFittedText(plate, cv::Rect(w / 4, h * 6 / 100, w / 2, h * 18 / 100), f.band, 2, cv::Scalar(40, 40, 160),
                       0.8);
        DrawFittedText(plate, cv::Rect(w * 6 / 100, h * 28 / 100, w * 88 / 100, h * 52 / 100), v.plate.glyphs, v.font,
                       ink);
        break;
    }
}

void PaintDirt(cv::Mat& plate, double dirt, scene_random& random)
{
    if (dirt <= 0)
        return;
    // Spots go onto a copy that is blended back, so a pixel without a spot blends with itself and
    // keeps its colour; only spotted areas are tinted.
    cv::Mat mud = plate.clone();
    // For example dirt 0.5 gives 38 spots, and the blend then weights the mud copy 0.65 and the
    // plate 0.35; the two weights always sum to 1.
    const int spots = static_cast<int>(8 + dirt * 60);
    for (int i = 0; i < spots; ++i) {
        const cv::Point centre(static_cast<int>(random.below(plate.cols)), static_cast<int>(random.below(plate.rows)));
        const double size = plate.rows * random.uniform(0.05, 0.12 + dirt * 0.45);
        const cv::Scalar brown(random.uniform(30, 60), random.uniform(60, 90), random.uniform(80, 115));
        cv::ellipse(mud, centre, cv::Size(static_cast<int>(size * random.uniform(0.8, 2.5)), static_cast<int>(size)),
                    random.uniform(0, 180), 0, 360, brown, cv::FILLED, cv::LINE_AA);
    }
    cv::addWeighted(mud, 0.35 + 0.6 * dirt, plate, 0.65 - 0.6 * dirt, 0, plate);
}

} // namespace

cv::Mat PaintPlate(const planned_vehicle& v)
{
    const plate_format& f = *v.format;
    // One pixel per millimetre: a "us" plate of 0.305 by 0.152 m becomes 305 by 152 pixels.
    const int w = static_cast<int>(std::lround(f.width_m * 1000));
    const int h = static_cast<int>(std::lround(f.height_m * 1000));
    cv::Mat plate(h, w, CV_8UC3, Bgr(f.paper));
    PaintNumber(plate, v);
    // The border goes on after the number and before the dirt, so dirt can cover it too.
    cv::rectangle(plate, cv::Rect(0, 0, w, h), cv::Scalar(30, 30, 30), std::max(2, h / 30));
    // The dirt's random stream is derived from v.looks alone, so it does not depend on how many
    // draws other steps made.
    scene_random random = scene_random(v.looks).fork(1);
    PaintDirt(plate, v.dirt, random);
    return plate;
}

} // namespace plenar_scenes
