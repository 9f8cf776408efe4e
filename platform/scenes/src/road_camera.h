// The fixed camera over the road. World coordinates are metres on the
// ground: x across the road (to the right in the image), y up, z along the
// road away from the camera, whose lens sits at (0, kHeight, 0) looking
// along z, tilted down. Everything the scene draws is placed in the world
// and projected through here, so that plates, windscreens and vehicles keep
// one perspective.
//
// Value type; any thread.
#pragma once

#include <opencv2/core.hpp>

namespace plenar_scenes {

struct world_point {
    double x, y, z;
};

class road_camera {
public:
    static constexpr double kHeight = 4.5;      // metres above the road
    static constexpr double kTiltDeg = 12.0;    // down from the horizon
    static constexpr double kVerticalFovDeg = 16.0;
    static constexpr double kNearest = 0.5;     // metres in front of the lens; nearer is not drawn

    road_camera(int width, int height);

    int width() const { return mWidth; }
    int height() const { return mHeight; }
    double focal() const { return mFocal; }

    // Distance in front of the lens along its axis.
    double depth(const world_point& p) const;
    // Pixel position; meaningful when depth(p) >= kNearest.
    cv::Point2d project(const world_point& p) const;
    // Where the ray through pixel (u, v) meets the ground; false above the horizon.
    bool ground(double u, double v, double& x, double& z) const;

private:
    int mWidth;
    int mHeight;
    double mFocal;
    double mSin;
    double mCos;
};

} // namespace plenar_scenes
