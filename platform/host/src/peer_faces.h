// Unit interfaces the host calls that the SDK's headers do not declare (yet):
// declared here by their slot order, as an independent host calls them.
// A peer's face is reached with queryLike and the name in the comment.
#pragma once

#include "tarvo/host/alarm_log_like.h"
#include "tarvo/like.h"
#include "tarvo/scene_consumer_like.h"

namespace plenar_host {

// "alarm_logger_like": after the two query operations, setupAlarmLogger.
class alarm_logger_face : public Tarvo::like {
public:
    virtual bool setupAlarmLogger(Tarvo::alarm_log_like* log) = 0;

protected:
    ~alarm_logger_face() = default;
};

// "anpr_scene_producer_like": after the two query operations,
// setupAnprSceneProducer.
class scene_producer_face : public Tarvo::like {
public:
    virtual bool setupAnprSceneProducer(Tarvo::scene_consumer_like* consumer) = 0;

protected:
    ~scene_producer_face() = default;
};

} // namespace plenar_host
