/*
 * Builds an exception whose message is "file:line: reason" while keeping the three parts
 * separately; for example "a.json", 3 and "bad key" give "a.json:3: bad key".
 */
#include "plenar_host/description_error.h"

namespace plenar_host {

description_error::description_error(std::string file, int line, std::string reason)
    : std::runtime_error(file + ":" + std::to_string(line) + ": " + reason),
      mFile(std::move(file)),
      mLine(line),
      mReason(std::move(reason))
{
}

} // namespace plenar_host
