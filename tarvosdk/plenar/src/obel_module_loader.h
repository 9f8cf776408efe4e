// The module loading routine behind ObelModules__Load and
// ObelModules__LoadForTemplates (tarvo/support/plenar/obel_modules.h).
//
// The routine formats the module directory into a fixed 128-byte buffer; the
// formatting step is a parameter so that its failure, which no real root can
// provoke, can still be shown to stop the loading.
#pragma once

#include <cstddef>

namespace Tarvo::Support {

class obel_module_loader {
public:
    // Writes the module directory of `root` into `buffer` of `size` bytes
    // and answers as snprintf does.
    using dir_formatter = int (*)(char* buffer, std::size_t size, const char* root);

    static int FormatModuleDir(char* buffer, std::size_t size, const char* root);

    explicit obel_module_loader(dir_formatter format = &FormatModuleDir) noexcept
        : mFormat(format)
    {
    }

    // The make/model and seat-belt variant.
    void loadUnitModule(const char* module) const noexcept;

    // The ANPR variant.
    bool loadPlateModules(const char* templates) const noexcept;

private:
    static constexpr std::size_t kDirSize = 128;

    // Logs "exec", finds the root and formats the module directory into
    // `dir`. False (logged) when the directory does not fit.
    bool prepareDir(char (&dir)[kDirSize]) const noexcept;

    // One ObelMldLoad of `module` from `dir`, with the failure logged.
    static bool load(const char* module, const char* dir) noexcept;

    dir_formatter mFormat;
};

} // namespace Tarvo::Support
