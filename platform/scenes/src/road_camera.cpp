/*
 * A pinhole camera tilted down by kTiltDeg: project maps world points to pixels through the
 * rotated forward and down axes, and ground casts a pixel's ray back onto the road plane y = 0.
 */
#include "road_camera.h"

#include <cmath>
#include <numbers>

namespace plenar_scenes {

// Focal length in pixels from the vertical field of view: at 720 rows it is 360 / tan 8° ≈ 2562.
road_camera::road_camera(int width, int height)
    : mWidth(width)
    , mHeight(height)
    , mFocal(height / 2.0 / std::tan(kVerticalFovDeg / 2 * std::numbers::pi / 180))
    , mSin(std::sin(kTiltDeg * std::numbers::pi / 180))
    , mCos(std::cos(kTiltDeg * std::numbers::pi / 180))
{
}

double road_camera::depth(const world_point& p) const
{
    // Forward axis (0, -sin, cos).
    return -(p.y - kHeight) * mSin + p.z * mCos;
}

cv::Point2d road_camera::project(const world_point& p) const
{
    const double forward = depth(p);
    // Down axis (0, -cos, -sin).
    const double down = -(p.y - kHeight) * mCos - p.z * mSin;
    return {mWidth / 2.0 + mFocal * p.x / forward, mHeight / 2.0 + mFocal * down / forward};
}

bool road_camera::ground(double u, double v, double& x, double& z) const
{
    // The ray's direction in camera terms, then in the world.
    const double cx = (u - mWidth / 2.0) / mFocal;
    const double cy = (v - mHeight / 2.0) / mFocal;
    const double dy = -mSin - cy * mCos; // forward.y + cy * down.y
    const double dz = mCos - cy * mSin;
    // A ray that is not heading downward never meets the road.
    if (dy >= -1e-6)
        return false;
    // Example: at the image centre dy = -sin 12° ≈ -0.208, so t ≈ 21.6 and the ground point lies
    // about 21.2 m ahead.
    const double t = -kHeight / dy;
    x = cx * t;
    z = dz * t;
    return true;
}

} // namespace plenar_scenes
