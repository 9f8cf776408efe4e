// A picture laid onto a quadrilateral of the frame in perspective: the
// plate, the faces of a vehicle. It keeps halved copies of itself so that a
// far-away face is sampled from a copy near its size on screen (sampling the
// full picture would alias: a small plate would sparkle from frame to frame
// instead of blurring as a lens blurs it).
//
// Owned by the vehicle it belongs to; drawn by the rendering thread.
#pragma once

#include <opencv2/core.hpp>

#include <array>
#include <vector>

namespace plenar_scenes {

class mip_texture {
public:
    mip_texture() = default;
    explicit mip_texture(cv::Mat picture);

    bool empty() const { return mLevels.empty(); }
    const cv::Mat& full() const { return mLevels.front(); }

    // Draws the picture onto the quadrilateral `corners` (top left, top
    // right, bottom right, bottom left) of `frame`; pixels outside it are
    // left as they are. A picture of four channels (BGRA) is laid over the
    // frame by its alpha.
    void draw(cv::Mat& frame, const std::array<cv::Point2d, 4>& corners) const;

private:
    std::vector<cv::Mat> mLevels;
};

// Draws `text` (ASCII) as large as fits into `box` of `image`: the glyphs
// keep their shape up to the box's height and are squeezed sideways when the
// text is wider than the box. `font` is 1..3 (Hershey simplex, duplex,
// complex); `weight` scales the stroke.
void DrawFittedText(cv::Mat& image, const cv::Rect& box, const std::string& text, int font, const cv::Scalar& ink,
                    double weight = 1.0);

} // namespace plenar_scenes
