// A pipeline description that cannot be used: names the file, the line (0
// when the fault has no place in the text, such as an unreadable file) and
// the reason. what() reads "<file>:<line>: <reason>".
#pragma once

#include <stdexcept>
#include <string>

namespace plenar_host {

class description_error : public std::runtime_error {
public:
    description_error(std::string file, int line, std::string reason);

    const std::string& file() const noexcept { return mFile; }
    int line() const noexcept { return mLine; }
    const std::string& reason() const noexcept { return mReason; }

private:
    std::string mFile;
    int mLine;
    std::string mReason;
};

} // namespace plenar_host
