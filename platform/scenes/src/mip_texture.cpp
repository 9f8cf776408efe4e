/*
 * Holds a picture as a mip pyramid and warps it onto a four-cornered area of a frame. Pictures
 * with three channels are copied in, and pictures with four channels are blended by their alpha.
 * DrawFittedText renders text large as a coverage mask, scales it to a box's height and mixes ink
 * into a three-channel image through it.
 */
#include "mip_texture.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace plenar_scenes {

mip_texture::mip_texture(cv::Mat picture)
{
    mLevels.push_back(std::move(picture));
    // pyrDown halves each side and stops once the shorter side drops below 8. Example: 64x32 gives
    // levels 64x32, 32x16, 16x8 and 8x4.
    while (std::min(mLevels.back().cols, mLevels.back().rows) >= 8) {
        cv::Mat half;
        cv::pyrDown(mLevels.back(), half);
        mLevels.push_back(std::move(half));
    }
}

void mip_texture::draw(cv::Mat& frame, const std::array<cv::Point2d, 4>& q) const
{
    if (mLevels.empty())
        return;
    double left = q[0].x, right = q[0].x, top = q[0].y, bottom = q[0].y;
    for (const cv::Point2d& p : q) {
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    // The quad's bounding box, extended one pixel past the ceiled edges and cut to the frame. A
    // quad wholly off the frame draws nothing.
    const cv::Rect area = cv::Rect(cv::Point(static_cast<int>(std::floor(left)), static_cast<int>(std::floor(top))),
                                   cv::Point(static_cast<int>(std::ceil(right)) + 1,
                                             static_cast<int>(std::ceil(bottom)) + 1)) &
                          cv::Rect(0, 0, frame.cols, frame.rows);
    if (area.empty())
        return;

    // The level whose size is nearest above the size on screen.
    const double across = std::max(cv::norm(q[1] - q[0]), cv::norm(q[2] - q[3]));
    const double down = std::max(cv::norm(q[3] - q[0]), cv::norm(q[2] - q[1]));
    const cv::Mat& base = mLevels.front();
    // The factor by which the base must shrink along its tighter axis. The 1e-3 floor keeps a
    // degenerate quad from dividing by zero.
    const double shrink = std::min(base.cols / std::max(across, 1e-3), base.rows / std::max(down, 1e-3));
    std::size_t level = 0;
    if (shrink > 1)
        level = std::min(mLevels.size() - 1, static_cast<std::size_t>(std::floor(std::log2(shrink))));
    const cv::Mat& picture = mLevels[level];

    // Picture corners map in the same order as the quad's corners, and the targets are shifted by
    // the area origin because roi is the sub-view at that origin.
    const cv::Point2f from[4] = {{0, 0},
                                 {static_cast<float>(picture.cols), 0},
                                 {static_cast<float>(picture.cols), static_cast<float>(picture.rows)},
                                 {0, static_cast<float>(picture.rows)}};
    cv::Point2f to[4];
    for (int i = 0; i < 4; ++i)
        to[i] = cv::Point2f(static_cast<float>(q[i].x - area.x), static_cast<float>(q[i].y - area.y));
    cv::Mat roi = frame(area);
    const cv::Mat transform = cv::getPerspectiveTransform(from, to);
    if (picture.channels() == 3) {
        // BORDER_TRANSPARENT leaves roi pixels outside the quad untouched, and writing into roi
        // writes into the frame.
        cv::warpPerspective(picture, roi, transform, area.size(), cv::INTER_LINEAR, cv::BORDER_TRANSPARENT);
        return;
    }
    // A picture with an alpha channel: laid over what is there.
    cv::Mat laid;
    // A zero border gives alpha 0 outside the quad, so those pixels are skipped. The frame is read
    // as three-channel bytes and the picture as four-channel bytes.
    cv::warpPerspective(picture, laid, transform, area.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT,
                        cv::Scalar::all(0));
    for (int y = 0; y < roi.rows; ++y) {
        const cv::Vec4b* src = laid.ptr<cv::Vec4b>(y);
        cv::Vec3b* dst = roi.ptr<cv::Vec3b>(y);
        for (int x = 0; x < roi.cols; ++x) {
            const int a = src[x][3];
            if (a == 0)
                continue;
            for (int k = 0; k < 3; ++k)
                dst[x][k] = static_cast<unsigned char>((dst[x][k] * (255 - a) + src[x][k] * a + 127) / 255);
        }
    }
}

void DrawFittedText(cv::Mat& image, const cv::Rect& box, const std::string& text, int font, const cv::Scalar& ink,
                    double weight)
{
    constexpr int kFaces[] = {cv::FONT_HERSHEY_SIMPLEX, cv::FONT_HERSHEY_DUPLEX, cv::FONT_HERSHEY_COMPLEX};
    // Font numbers outside 1..3 are clamped to the nearest face.
    const int face = kFaces[std::clamp(font, 1, 3) - 1];
    const cv::Rect target = box & cv::Rect(0, 0, image.cols, image.rows);
    if (text.empty() || target.width < 2 || target.height < 2)
        return;
    // Drawn large, white on black, then scaled into the box: the scaled
    // picture is the glyphs' coverage, used to mix ink into the image.
    constexpr double kScale = 3.0;
    // Stroke thickness scales with weight. Example: weight 1 gives lround(6.6) = 7.
    const int thickness = std::max(1, static_cast<int>(std::lround(kScale * 2.2 * weight)));
    int baseline = 0;
    const cv::Size size = cv::getTextSize(text, face, kScale, thickness, &baseline);
    const int pad = thickness;
    cv::Mat glyphs(size.height + 2 * pad, size.width + 2 * pad, CV_8U, cv::Scalar(0));
    cv::putText(glyphs, text, cv::Point(pad, pad + size.height), face, kScale, cv::Scalar(255), thickness,
                cv::LINE_AA);
    const double aspect = static_cast<double>(glyphs.cols) / glyphs.rows;
    const int h = target.height;
    // Keeps the text's aspect at the full box height, squeezing it horizontally only when it is
    // wider than the box, and x0 centres it.
    const int w = std::min(target.width, std::max(1, static_cast<int>(std::lround(h * aspect))));
    cv::Mat coverage;
    cv::resize(glyphs, coverage, cv::Size(w, h), 0, 0, cv::INTER_AREA);
    const int x0 = target.x + (target.width - w) / 2;
    for (int y = 0; y < h; ++y) {
        const unsigned char* c = coverage.ptr<unsigned char>(y);
        cv::Vec3b* row = image.ptr<cv::Vec3b>(target.y + y) + x0;
        for (int x = 0; x < w; ++x) {
            // Coverage becomes the ink's share of each pixel.
            const double a = c[x] / 255.0;
            for (int k = 0; k < 3; ++k)
                row[x][k] = cv::saturate_cast<unsigned char>(row[x][k] * (1 - a) + ink[k] * a);
        }
    }
}

} // namespace plenar_scenes
