// Draws the frames of a planned scene and reports what each shows.
//
// Frame by frame: the road, the vehicles' shadows, then the vehicles and
// props from the farthest to the nearest (each vehicle smeared along its
// motion before nearer things are drawn over it), then the light of the
// moment and the sensor noise. A vehicle's pictures are painted when it
// first shows and dropped when it has left.
//
// Owned by one thread; frames must be asked for in increasing order.
#pragma once

#include "frame_sightings.h"
#include "scene_backdrop.h"
#include "scene_plan.h"
#include "vehicle_textures.h"

#include <map>

namespace plenar_scenes {

class scene_renderer {
public:
    scene_renderer(const scene_options& options, const scene_plan& plan);

    const road_camera& camera() const { return mCamera; }

    // Draws frame `index` into `frame` (made CV_8UC3 of the scene's size)
    // and returns what it shows.
    frame_sightings render(int index, cv::Mat& frame);

private:
    struct drawable;

    double sceneLight(double t) const;
    const vehicle_textures& texturesOf(const planned_vehicle& v);
    void drawVehicle(cv::Mat& frame, const planned_vehicle& v, const vehicle_view& view, double blur,
                     const cv::Point2d& motion);
    static double visibleShare(const quad& plate, const std::vector<const std::vector<cv::Point2d>*>& nearer);

    scene_options mOptions;
    const scene_plan& mPlan;
    road_camera mCamera;
    scene_backdrop mBackdrop;
    std::map<int, vehicle_textures> mTextures; // by vehicle id, while on screen
    double mLightPhase;
    double mExposure; // seconds the shutter is open
    scene_random mSensor;
};

} // namespace plenar_scenes
