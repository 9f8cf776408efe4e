// The JSON lines the program writes for what a pipeline produces: one per
// track event, one per scene event, one per statistics line. Every line
// starts with "type" and the time it is about, so a reader can dispatch and
// sort without knowing the rest.
//
//   {"type":"track","unit":"cam","ts":...,"time":"...Z","engine_ref":0,
//    "stat":1,"final":false,"text":"B AB 1234","template":289406976,
//    "country":276,"country2":"DE","country3":"DEU","confidence":97.5,
//    "first_ts":...,"last_ts":...,"direction":11,"heading":"down",
//    "observations":12,"alarms":["gate-1"],"blobs":["ANPR/TRACK","FRAME/I420"]}
//   a track a make/model unit analysed adds, before "blobs",
//    "make":"Skoda","model":"Octavia","class":"car","make_confidence":0.9,
//    "model_confidence":0.8,"class_confidence":-1.0
//   (an attribute not recognised: an empty text and confidence -1)
//   a track a seat-belt unit analysed adds, after those and before "blobs",
//    "seats":[{"box":[l,t,r,b],"status":1,"confidence":0.9},...]
//   (the seats reported, the driver's first; status is the belt status code)
//   {"type":"scene","unit":"cam","ts":...,"time":"...","ref":"...",
//    "engine_ref":0,"stat":1,"plates":[{"id":1,"text":"...","template":...,
//    "country":276,"confidence":97.5,"direction":1,"heading":"none",
//    "quad":[x0,y0,x1,y1,x2,y2,x3,y3],"vehicle":[l,t,r,b]}],"blobs":[...]}
//   {"type":"stats","ts":...,"time":"...","line":{...as the unit pushed it...}}
//
// A list without an "ANPR/TRACK" (or "ANPR/SCENE") blob still gives a line,
// with only the fields the list itself has. The blobs are read during the
// call only; nothing is retained.
//
// Pure functions over borrowed blobs; any thread.
#pragma once

#include "tarvo/blob_like.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace plenar_host_program {

// `final` (may be null) tells whether the list held a track that ended.
std::string TrackLine(std::string_view unit, Tarvo::blob_like* list, bool* final = nullptr);
std::string SceneLine(std::string_view unit, Tarvo::blob_like* list);
// A statistics line as a provider pushed it, stamped with `ts`
// (microseconds since the Unix epoch). A line that is not one JSON object
// is kept as a text under "text" instead of "line".
std::string StatsLine(std::string_view line, std::uint64_t ts);

// "2024-05-01T12:00:00.040000Z" for microseconds since the Unix epoch.
std::string IsoTime(std::uint64_t ts);

// "down" (11), "up" (12), "none" (1), else "unknown".
const char* HeadingName(int direction);

} // namespace plenar_host_program
