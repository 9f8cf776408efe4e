/*
 * Loads the recogniser's detection script through its control API and turns a nonzero return into
 * a script_error whose message starts with the script's path.
 */
#include "detection_script.h"

#include "rask/rask_control.h"

#include <vector>

namespace plenar_host_program {

void LoadDetectionScript(const std::string& path)
{
    // The buffer starts zeroed, so a failure that writes no text reads as empty.
    std::vector<char> text(OBEL_ERROR_TEXT_SIZE, '\0');
    obel_error error{};
    error.capacity = text.size();
    error.text = text.data();
    if (RaskControlScriptLoad(path.c_str(), &error) != 0) {
        const std::string reason(text.data());
        if (reason.empty())
            throw script_error(path + ": cannot be loaded");
        // Every message names the file, whatever the library put first.
        throw script_error(reason.compare(0, path.size(), path) == 0 ? reason : path + ": " + reason);
    }
}

} // namespace plenar_host_program
