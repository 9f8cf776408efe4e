/*
 * Builds the per-scene backdrop. Each pixel's ray is cast to the ground and coloured by a rule in
 * world metres, with grain and distance haze added. A light map multiplies a gradient by blurred
 * shadow polygons projected from the ground. Four pairs of noise images are drawn, and two poles
 * become props. The road takes a forked scene_random stream; the noise takes a cv::RNG seeded from
 * options.seed.
 */
#include "scene_backdrop.h"

#include "scene_random.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace plenar_scenes {

namespace {

// Lateral limits are compared with |x|, so the road is mirrored about its centre line.
constexpr double kRoadEdge = 7.2;   // four lanes of 3.6 m
constexpr double kKerb = 9.5;       // then the pavement
constexpr double kCrossNear = 34.0; // the crossing road
constexpr double kCrossFar = 44.0;

// The crossing road is tested first so its band of asphalt cuts through verges and markings; the
// rest are tested from the outside in, and the first match wins.
cv::Vec3d GroundColour(double x, double z)
{
    const cv::Vec3d asphalt(92, 90, 88);
    const cv::Vec3d paint(225, 225, 222);
    const double ax = std::abs(x);
    const bool crossing = z >= kCrossNear && z <= kCrossFar;
    if (crossing) {
        // Its centre line, dashed.
        if (std::abs(z - 39) < 0.08 && std::fmod(std::abs(x) + 100, 8.0) < 3.0)
            return paint;
        return asphalt;
    }
    if (ax > kKerb)
        return {70, 125, 85}; // grass
    if (ax > kRoadEdge)
        return {150, 152, 155}; // pavement
    if (z >= 29 && z <= 32.5 && std::fmod(x + 100, 1.0) < 0.5)
        return paint; // the zebra crossing
    if (std::abs(ax - 0.15) < 0.07)
        return paint; // the double centre line
    if (std::abs(ax - 3.6) < 0.075 && std::fmod(z + 100, 9.0) < 3.0)
        return paint; // lane lines, dashed
    if (std::abs(ax - 7.0) < 0.075)
        return paint; // edge lines
    return asphalt;
}

cv::Mat PaintRoad(const road_camera& camera, scene_random& random)
{
    cv::Mat road(camera.height(), camera.width(), CV_8UC3);
    const cv::Vec3d haze(200, 190, 182);
    const cv::Vec3d sky(225, 205, 175);
    for (int v = 0; v < road.rows; ++v) {
        cv::Vec3b* row = road.ptr<cv::Vec3b>(v);
        for (int u = 0; u < road.cols; ++u) {
            double x = 0;
            double z = 0;
            cv::Vec3d c = sky;
            if (camera.ground(u + 0.5, v + 0.5, x, z)) {
                // Grain of a few levels either way fades to nothing at 80 m and beyond; there is
                // one draw per ground pixel in row order, so the result depends on the order the
                // pixels are visited in.
                const double grain = (static_cast<double>(random.below(17)) - 8) * (1 - std::min(1.0, z / 80));
                c = GroundColour(x, z) + cv::Vec3d(grain, grain, grain);
                // Haze grows with distance: at z = 260 m, mist is 1 - 1/e ≈ 0.63.
                const double mist = 1 - std::exp(-z / 260);
                c = c * (1 - mist) + haze * mist;
            }
            row[u] = cv::Vec3b(cv::saturate_cast<unsigned char>(c[0]), cv::saturate_cast<unsigned char>(c[1]),
                               cv::saturate_cast<unsigned char>(c[2]));
        }
    }
    return road;
}

// Rounds to whole pixels for the polygon filler; each point must lie in front of the lens for
// project to be meaningful.
std::vector<cv::Point> Projected(const road_camera& camera, std::initializer_list<world_point> points)
{
    std::vector<cv::Point> out;
    for (const world_point& p : points) {
        const cv::Point2d at = camera.project(p);
        out.emplace_back(static_cast<int>(std::lround(at.x)), static_cast<int>(std::lround(at.y)));
    }
    return out;
}

cv::Mat PaintLight(const road_camera& camera, const scene_options& options)
{
    // shade is the light factor left inside a shadow, lower at higher difficulty.
    const double shade = options.level == difficulty::easy ? 0.8 : options.level == difficulty::normal ? 0.6 : 0.45;
    cv::Mat gain(camera.height(), camera.width(), CV_32F);
    for (int v = 0; v < gain.rows; ++v) {
        float* row = gain.ptr<float>(v);
        const double dy = (v - gain.rows / 2.0) / gain.rows;
        for (int u = 0; u < gain.cols; ++u) {
            // Gain is 1 at the centre, about 0.98 at the middle of the right edge and 0.77 at the
            // left, (1 - 0.12) × (1 - 0.125).
            const double dx = (u - gain.cols / 2.0) / gain.cols;
            // Brighter on the sun's side, darker towards the corners.
            row[u] = static_cast<float>((1 + 0.24 * dx) * (1 - 0.5 * (dx * dx + dy * dy)));
        }
    }
    // A building's shadow over the left lanes far ahead, and a tree's near
    // the right verge.
    cv::Mat shadow(gain.size(), CV_32F, cv::Scalar(1));
    const std::vector<cv::Point> building =
        Projected(camera, {{-14, 0, 46}, {-3.2, 0, 50}, {-3.2, 0, 62}, {-14, 0, 66}});
    cv::fillConvexPoly(shadow, building, cv::Scalar(shade), cv::LINE_AA);
    const std::vector<cv::Point> tree =
        Projected(camera, {{4.0, 0, 19}, {9.5, 0, 18}, {10.5, 0, 23}, {5.0, 0, 24.5}});
    cv::fillConvexPoly(shadow, tree, cv::Scalar(shade), cv::LINE_AA);
    // The blur softens shadow edges in proportion to frame size: sigma 3 pixels at 720 rows.
    cv::GaussianBlur(shadow, shadow, cv::Size(0, 0), std::max(1.0, camera.height() / 240.0));
    gain = gain.mul(shadow);
    cv::Mat light;
    // Scaling by 128 makes a gain of 1 equal the scene's light level 128, leaving room above it.
    gain.convertTo(light, CV_8U, 128);
    cv::Mat channels[] = {light, light, light};
    cv::Mat out;
    cv::merge(channels, 3, out);
    return out;
}

void MakeNoise(scene_backdrop& b, const road_camera& camera, const scene_options& options)
{
    const double sigma = options.level == difficulty::easy ? 2 : options.level == difficulty::normal ? 4.5 : 9;
    cv::RNG rng(options.seed ^ 0x5EED5EEDull);
    // Each of the four frames is split into its positive part (up) and its negated negative part
    // (down) as unsigned images, so a frame can add one and subtract the other with saturation
    // instead of signed arithmetic.
    for (int i = 0; i < 4; ++i) {
        cv::Mat n(camera.height(), camera.width(), CV_16SC3);
        rng.fill(n, cv::RNG::NORMAL, cv::Scalar::all(0), cv::Scalar::all(sigma));
        cv::Mat up;
        cv::Mat down;
        cv::Mat negative = -n;
        n.convertTo(up, CV_8U);        // negative values saturate to 0
        negative.convertTo(down, CV_8U);
        b.noise_up.push_back(up);
        b.noise_down.push_back(down);
    }
}

prop Pole(const road_camera& camera, double x, double z)
{
    prop p;
    // Distance from the lens at (0, kHeight, 0) to the pole's foot.
    p.distance = std::hypot(x, road_camera::kHeight, z);
    const auto box = [&](double left, double right, double bottom, double top) {
        quad q;
        // Corners run top left, top right, bottom right, bottom left, all at the pole's depth z,
        // so each part faces the camera.
        const world_point corners[] = {{left, top, z}, {right, top, z}, {right, bottom, z}, {left, bottom, z}};
        for (int i = 0; i < 4; ++i)
            q[i] = camera.project(corners[i]);
        return q;
    };
    // A 0.16 m post 5.5 m tall, then a 0.9 m sign from 2.3 m to 3.2 m above the road.
    p.parts.push_back(box(x - 0.08, x + 0.08, 0, 5.5));
    p.colours.emplace_back(90, 95, 100);
    p.parts.push_back(box(x - 0.45, x + 0.45, 2.3, 3.2));
    p.colours.emplace_back(160, 90, 20);
    return p;
}

} // namespace

scene_backdrop BuildBackdrop(const road_camera& camera, const scene_options& options)
{
    scene_random random = scene_random(options.seed).fork(100);
    scene_backdrop b;
    b.road = PaintRoad(camera, random);
    b.light = PaintLight(camera, options);
    MakeNoise(b, camera, options);
    // Crossing traffic passes behind the pole on the left; the one on the
    // right stands in front of the far verge.
    b.props.push_back(Pole(camera, -7.8, 24));
    b.props.push_back(Pole(camera, 8.2, 52));
    return b;
}

} // namespace plenar_scenes
