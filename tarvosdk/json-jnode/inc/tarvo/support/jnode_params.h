// Typed, range-checked readers for single configuration values.
//
// Each reader addresses its value in one of three ways: a node pointer (must
// not be null), a key into a map node's members, or an index into a vector
// node's items. It checks the kind and the inclusive range [min, max] and
// writes `out` only on success. Every failure is one level 1 line in the
// "param #/" form ("#/" followed by the key, the index, or nothing for a
// node) and a false result; nothing throws.
//
// A default (`def`) replaces only an absent value (key missing, index past
// the end), without a log line, and is not range-checked; a value that is
// present but of the wrong kind or out of range fails even when a default is
// given. A null key is refused: false, "fail: param #/(null) is absent".
//
//   Jnode__GetDouble  int (as double) or double; full range: the finite doubles
//   Jnode__GetUint8   int only (3.0 is the wrong kind); full range 0..255,
//                     compared before narrowing, so -1 and 256 fail
#pragma once

#include "tarvo/support/jnode.h"

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace Tarvo::Support {

bool Jnode__GetDouble(const jnode* node, double& out, double min, double max);
bool Jnode__GetDouble(const jnode* node, double& out);
bool Jnode__GetDouble(const std::map<std::string, jnode>& members, const char* key, double& out);
bool Jnode__GetDouble(const std::map<std::string, jnode>& members, const char* key, double& out, double min,
                      double max);
bool Jnode__GetDouble(const std::map<std::string, jnode>& members, const char* key, double& out, double def);
bool Jnode__GetDouble(const std::map<std::string, jnode>& members, const char* key, double& out, double def, double min,
                      double max);
bool Jnode__GetDouble(const std::vector<jnode>& items, std::size_t index, double& out);
bool Jnode__GetDouble(const std::vector<jnode>& items, std::size_t index, double& out, double min, double max);
bool Jnode__GetDouble(const std::vector<jnode>& items, std::size_t index, double& out, double def);
bool Jnode__GetDouble(const std::vector<jnode>& items, std::size_t index, double& out, double def, double min,
                      double max);

bool Jnode__GetUint8(const jnode* node, unsigned char& out, unsigned char min, unsigned char max);
bool Jnode__GetUint8(const jnode* node, unsigned char& out);
bool Jnode__GetUint8(const std::map<std::string, jnode>& members, const char* key, unsigned char& out);
bool Jnode__GetUint8(const std::map<std::string, jnode>& members, const char* key, unsigned char& out,
                     unsigned char min, unsigned char max);
bool Jnode__GetUint8(const std::map<std::string, jnode>& members, const char* key, unsigned char& out,
                     unsigned char def);
bool Jnode__GetUint8(const std::map<std::string, jnode>& members, const char* key, unsigned char& out,
                     unsigned char def, unsigned char min, unsigned char max);
bool Jnode__GetUint8(const std::vector<jnode>& items, std::size_t index, unsigned char& out);
bool Jnode__GetUint8(const std::vector<jnode>& items, std::size_t index, unsigned char& out, unsigned char min,
                     unsigned char max);
bool Jnode__GetUint8(const std::vector<jnode>& items, std::size_t index, unsigned char& out, unsigned char def);
bool Jnode__GetUint8(const std::vector<jnode>& items, std::size_t index, unsigned char& out, unsigned char def,
                     unsigned char min, unsigned char max);

} // namespace Tarvo::Support
