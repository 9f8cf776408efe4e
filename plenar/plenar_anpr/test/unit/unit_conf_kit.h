// The configuration text the unit tests make their units with: a 640 x 480
// stream read with the "ru" templates, every other setting at its default.
#pragma once

namespace unit_testing {

inline constexpr const char* kUnitConf = R"({
  "stream": {"wh": [640, 480]},
  "engine": {
    "plate-recognizer": {
      "width": {"resolution": [640, 480]},
      "image-azone": {"include-mask": [], "exclude-mask": [], "resolution": [640, 480]},
      "templates": ["ru"]
    },
    "plate-detector": {},
    "plate-tracker": {}
  }
})";

} // namespace unit_testing
