// Laying pictures onto quadrilaterals: only the quadrilateral changes, a
// picture of four channels is laid by its alpha, and text fitted into a box
// stays inside it.
#include "mip_texture.h"

#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

namespace plenar_scenes {
namespace {

// Every corner lies inside the 80x60 frames below, and the edges are slightly skewed, so the
// probes can sit clearly inside or clearly outside the quadrilateral. The point (40, 25) is well
// inside it.
const std::array<cv::Point2d, 4> kQuad = {cv::Point2d(20, 10), cv::Point2d(60, 12), cv::Point2d(58, 40),
                                          cv::Point2d(22, 38)};

TEST(MipTexture, PaintsOnlyTheQuadrilateral)
{
    cv::Mat frame(60, 80, CV_8UC3, cv::Scalar(10, 20, 30));
    mip_texture(cv::Mat(100, 160, CV_8UC3, cv::Scalar(200, 200, 200))).draw(frame, kQuad);
    EXPECT_EQ(frame.at<cv::Vec3b>(25, 40), cv::Vec3b(200, 200, 200)); // inside
    // Each probe lies past a different side of kQuad: (5,5) is above and to the left, (75,55) is
    // below and to the right, (40,5) is above the top edge at y 10 to 12, and (40,50) is below the
    // bottom edge at y 38 to 40.
    for (const cv::Point outside : {cv::Point(5, 5), cv::Point(75, 55), cv::Point(40, 5), cv::Point(40, 50)})
        EXPECT_EQ(frame.at<cv::Vec3b>(outside), cv::Vec3b(10, 20, 30)) << outside;
}

TEST(MipTexture, LaysAPictureWithAlphaByItsAlpha)
{
    cv::Mat picture(100, 160, CV_8UC4, cv::Scalar(0, 0, 0, 0));
    // Columns 80 to 159 are opaque and columns 0 to 79 stay fully transparent. The probes at x 28
    // and x 52 sit on either side of the quadrilateral's middle, near x 40, so the picture's seam
    // falls between them.
    picture(cv::Rect(80, 0, 80, 100)).setTo(cv::Scalar(200, 100, 0, 255)); // the right half is opaque
    cv::Mat frame(60, 80, CV_8UC3, cv::Scalar(10, 20, 30));
    mip_texture(picture).draw(frame, kQuad);
    EXPECT_EQ(frame.at<cv::Vec3b>(25, 28), cv::Vec3b(10, 20, 30));   // over the transparent half
    EXPECT_EQ(frame.at<cv::Vec3b>(25, 52), cv::Vec3b(200, 100, 0));  // over the opaque half
}

TEST(MipTexture, AQuadOutsideTheFrameChangesNothing)
{
    cv::Mat frame(60, 80, CV_8UC3, cv::Scalar(10, 20, 30));
    const cv::Mat before = frame.clone();
    // All four corners are negative, so the quadrilateral lies wholly above and to the left of the
    // frame. A NORM_INF of 0 means no pixel changed at all.
    mip_texture(cv::Mat(10, 10, CV_8UC3, cv::Scalar(255, 255, 255)))
        .draw(frame, {cv::Point2d(-50, -40), cv::Point2d(-10, -40), cv::Point2d(-10, -5), cv::Point2d(-50, -5)});
    EXPECT_EQ(cv::norm(frame, before, cv::NORM_INF), 0);
}

TEST(FittedText, StaysInItsBoxForEveryFont)
{
    for (int font = 1; font <= 3; ++font) {
        cv::Mat image(40, 200, CV_8UC3, cv::Scalar(255, 255, 255));
        const cv::Rect box(30, 8, 120, 20);
        DrawFittedText(image, box, "AB-123-CD", font, cv::Scalar(0, 0, 0));
        // The copy has the box painted white again. Any non-white pixel left in it means the text
        // spilled outside the box.
        cv::Mat outside = image.clone();
        outside(box).setTo(cv::Scalar(255, 255, 255));
        EXPECT_EQ(cv::norm(outside, cv::Mat(image.size(), CV_8UC3, cv::Scalar(255, 255, 255)), cv::NORM_INF), 0)
            << "font " << font;
        EXPECT_GT(cv::norm(image(box), cv::NORM_L1), 0) << "font " << font;
        cv::Mat grey;
        cv::cvtColor(image(box), grey, cv::COLOR_BGR2GRAY);
        // More than 40 dark pixels inside the box shows that real glyphs were drawn, not just a
        // faint mark.
        EXPECT_GT(cv::countNonZero(grey < 128), 40) << "font " << font << " draws its glyphs";
    }
}

TEST(FittedText, FontsDiffer)
{
    cv::Mat a(40, 200, CV_8UC3, cv::Scalar(255, 255, 255));
    cv::Mat b = a.clone();
    DrawFittedText(a, cv::Rect(10, 5, 180, 30), "WA 12345", 1, cv::Scalar(0, 0, 0));
    DrawFittedText(b, cv::Rect(10, 5, 180, 30), "WA 12345", 3, cv::Scalar(0, 0, 0));
    // The same text, box and colour are drawn with fonts 1 and 3, so any difference in pixels
    // comes from the font alone.
    EXPECT_GT(cv::norm(a, b, cv::NORM_L1), 0);
}

} // namespace
} // namespace plenar_scenes
