// Format texts of the blobs exchanged between units. Consumers search lists
// by prefix: kBLOB_FRAME selects every frame kind ("FRAME/I420",
// "FRAME/BGR", and the grey and Y + UV frames whose creators pick a format
// beginning with "FRAME").
#pragma once

namespace Tarvo::Support {

inline constexpr char kBLOB_LIST[] = "LIST";
inline constexpr char kBLOB_FRAME[] = "FRAME";
inline constexpr char kBLOB_ANPR_SCENE[] = "ANPR/SCENE";
inline constexpr char kBLOB_ANPR_TRACK[] = "ANPR/TRACK";
inline constexpr char kBLOB_MMR_TRACK[] = "MMR/TRACK";
inline constexpr char kBLOB_VSR_TRACK[] = "VSR/TRACK";

} // namespace Tarvo::Support
