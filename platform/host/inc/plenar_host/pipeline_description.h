// A pipeline described in JSON: the units with their deliverable, type, name
// and configuration, the links between them, the video source, the alarms to
// raise and the statistics period.
//
//   {
//     "units": [
//       {"name": "cam", "bundle": "plenar_anpr", "type": "anpr", "conf": {...}},
//       {"name": "mm", "bundle": "plenar_mmr_bundle", "type": "mmr"},
//       {"name": "mmr", "node": "mm", "type": "mmr~mmr", "conf": "{...}"}
//     ],
//     "links":   [{"from": "cam", "to": "mmr"}],
//     "source":  {"width": 1920, "height": 1080, "format": "i420", "fps": 25,
//                 "frames": 100, "start_ts": 0, "ts_step": 0, "at_end": "hang_up"},
//     "alarms":  [{"text": "gate-1", "at_ms": 500}],
//     "stats":   {"period_ms": 1000},
//     "outputs": ["mmr"]
//   }
//
// "bundle" is a deliverable name (found in the staged root) or a path; a
// unit with "node" is created through that earlier unit's unit factory.
// "conf" is a text, or an object written out as compact JSON; without it the
// unit gets "{}". A link makes "from"'s transmit pads part of "to"'s link
// set; links may not form a cycle. "outputs" names units whose tracks and
// scenes the host records. Every key is checked: an unknown key, a missing
// or mistyped value, a duplicate name or a dangling reference is refused
// with the file, the line and the reason (description_error).
#pragma once

#include "plenar_host/media_source_options.h"

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace plenar_host {

struct unit_description {
    std::string name;
    std::string bundle; // empty for a unit created through a node
    std::string node;   // empty for a unit created by its bundle
    std::string type;
    std::string conf;
    int line = 0;
};

struct link_description {
    std::string from;
    std::string to;
    int line = 0;
};

struct alarm_description {
    std::string text;
    std::chrono::milliseconds at{0}; // after the pipeline has started
    int line = 0;
};

struct pipeline_description {
    std::string origin; // the file the description came from
    std::vector<unit_description> units;
    std::vector<link_description> links;
    media_source_options source;
    std::vector<alarm_description> alarms;
    std::chrono::milliseconds stats_period{0}; // 0: statistics on request only
    std::vector<std::string> outputs;

    // The unit named `name`, or null.
    const unit_description* find(std::string_view name) const;
};

// Throws description_error naming `origin`.
pipeline_description ParsePipeline(std::string_view text, const std::string& origin = "<pipeline>");
// Reads and parses a file; an unreadable file is a description_error too.
pipeline_description LoadPipeline(const std::string& path);

} // namespace plenar_host
