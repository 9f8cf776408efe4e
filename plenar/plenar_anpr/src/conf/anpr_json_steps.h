// The steps of Json__upackAnprConf, shared by the files of this folder only.
//
// Each step reads one part of the configuration document and logs under its
// own name. A step that is handed the value it reads gets a pointer that may
// be null (the key was absent); a step that finds the value malformed logs
// "fail: param <#/> has invalid value" (the value itself, relative path "#/")
// and returns false, and its caller adds the line that names the value from
// its own position, so one fault yields a chain of lines up to the top.
//
// The generic lookups take the key alone for their "#/%s" messages; they
// never throw for a missing key or a wrong kind.
#pragma once

#include "tarvo/support/anpr_unit/unit_conf.h"
#include "tarvo/support/jnode.h"

#include <cstdint>
#include <vector>

namespace Tarvo::Support::AnprUnit {

// Optional sub-value: null when absent (level 4); the caller checks the kind.
const jnode* _T_unpack_jnode_map_jnode(const jnode_map& map, const char* key);
// Required value of kind `type`: null when absent (level 4) or of another
// kind (level 1).
const jnode* _T_unpack_jnode_map_jnode2(const jnode_map& map, const char* key, jnode_type type);
// Integer and bool with a default: an absent value (level 4) or one of the
// wrong kind (level 1) gives `def`. A double is the wrong kind for an integer.
std::int64_t _T_unpack_jnode_map_int64(const jnode_map& map, const char* key, std::int64_t def);
bool _T_unpack_jnode_map_bool(const jnode_map& map, const char* key, bool def);

// "stream": the object holding "wh".
bool _T_unpack_unit_stream(const jnode* stream, unit_conf& conf);
// "activation": absent is "image".
bool _T_unpack_unit_activation(const jnode* activation, unit_conf& conf);
// "engine": the whole engine section, masks and templates included.
bool _T_unpack_unit_engine(const jnode* engine, engine_conf& conf);
// "engine"/"events": absent or null turns both events on.
bool _T_unpack_unit_engine_events(const jnode* events, engine_conf& conf);
// ".../image-azone"/"include-mask": false only when it is not an array; a bad
// point empties the polygon instead.
bool _T_unpack_unit_engine_plate_recognizer_include_mask(const jnode* points,
                                                          std::vector<Tarvo::point2<short>>& out);
// ".../image-azone"/"exclude-mask": false when it is not an array or storage
// runs out; bad polygons are skipped.
bool _T_unpack_unit_engine_plate_recognizer_exclude_mask(const jnode* polygons,
                                                          std::vector<std::vector<Tarvo::point2<short>>>& out);
// ".../image-azone"/"resolution": two integers, narrowed to 16 bits.
bool _T_unpack_unit_engine_plate_recognizer_mask_resolution(const jnode* resolution, mask_conf& mask);
// "plate-recognizer"/"templates": strings joined by single spaces.
bool _T_unpack_unit_engine_plate_recognizer_templates(const jnode* names, std::string& out);

// Two integers in an array of exactly two elements (no range): "wh" and the
// resolutions. Logs nothing; the caller names the value.
bool _T_unpack_int_pair(const jnode* pair, std::int64_t& first, std::int64_t& second);

} // namespace Tarvo::Support::AnprUnit
