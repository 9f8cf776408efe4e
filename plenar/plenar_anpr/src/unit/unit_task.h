// The work an ANPR unit queues for its worker thread: plain values, one kind
// per variant alternative, run by the worker in one place (anpr_unit::run).
//
//   setup_task         a configuration to apply and whom to answer   action queue
//   media_notice_task  what the media source reported                 action queue
//   alarm_task         an alarm text and when it arrived              alarm queue
//   frame_task         one frame of the source                         image queue
//
// Ownership: whoever holds a task owns what it holds; a frame task holds one
// reference to its frame, released with the task whether it ran or was
// dropped (queue overflow, unit destroyed). The handler of a setup task is
// borrowed from the host, which keeps it until it is answered.
#pragma once

#include "tarvo/blob_like.h"
#include "tarvo/host/async_action_handler_like.h"
#include "tarvo/support/anpr_unit/unit_conf.h"
#include "tarvo/support/blob/blob_ptr.h"

#include <cstdint>
#include <string>
#include <variant>

namespace Tarvo::Support::AnprUnit {

// What a media source reported; the numbers are the event codes in the
// worker's "exec: event:%d" line.
enum class media_notice : std::uint32_t {
    shutdown = 0,
    startup_fail = 1,
    startup_done = 2,
    hang_up = 3,
};

struct setup_task {
    Tarvo::async_action_handler_like* handler; // borrowed; answered on the worker
    unit_conf conf;
};

struct media_notice_task {
    media_notice notice;
};

struct alarm_task {
    std::uint64_t ts; // arrival, microseconds since the Unix epoch
    std::string text;
};

struct frame_task {
    blob_ptr frame; // one reference of the task's own
};

using unit_task = std::variant<setup_task, media_notice_task, alarm_task, frame_task>;

} // namespace Tarvo::Support::AnprUnit
