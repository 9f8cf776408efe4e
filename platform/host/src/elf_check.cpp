/*
 * Opens the file read-only and validates the ELF header. It then checks that the program header
 * table, every segment, the section header table and every section with file contents all lie
 * within the file's size. Reads go through ReadAt with pread, and every end offset comes from End,
 * which reports overflow as nothing so that a huge offset cannot wrap around the size check. The
 * first problem found is returned as text; a file that cannot be opened, or is not a regular file,
 * yields nothing.
 */
#include "elf_check.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

namespace plenar_host {

namespace {

#if defined(__x86_64__)
// The expected e_machine is fixed at build time, so only libraries for the building machine's
// architecture pass.
constexpr std::uint16_t kThisMachine = EM_X86_64;
#elif defined(__aarch64__)
constexpr std::uint16_t kThisMachine = EM_AARCH64;
#else
#error "the bundle loader knows the ELF machine of x86-64 and AArch64 builds only"
#endif

// Closes the descriptor on every way out.
struct file_guard {
    int fd;
    ~file_guard()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// Loops because pread may return fewer bytes than asked. A return of zero (end of file) or an
// error makes it fail.
bool ReadAt(int fd, void* into, std::size_t size, std::uint64_t offset)
{
    auto* at = static_cast<char*>(into);
    while (size > 0) {
        const ssize_t n = ::pread(fd, at, size, static_cast<off_t>(offset));
        if (n <= 0)
            return false;
        at += n;
        size -= static_cast<std::size_t>(n);
        offset += static_cast<std::uint64_t>(n);
    }
    return true;
}

// offset + count * size, or nothing when it overflows.
std::optional<std::uint64_t> End(std::uint64_t offset, std::uint64_t count, std::uint64_t size)
{
    // Example: a count of 2^62 with size 8 exceeds UINT64_MAX / 8, so it is refused before
    // multiplying. A size of zero skips the division and yields the offset itself.
    if (size != 0 && count > UINT64_MAX / size)
        return std::nullopt;
    const std::uint64_t bytes = count * size;
    if (offset > UINT64_MAX - bytes)
        return std::nullopt;
    return offset + bytes;
}

std::string Truncated(std::uint64_t fileSize, const std::string& what, std::optional<std::uint64_t> end)
{
    // A missing end means the sum overflowed, so it is reported as lying beyond 2^64.
    return "truncated or corrupt: " + what + " ends at byte " + (end ? std::to_string(*end) : "beyond 2^64") +
           ", past the end of the file (" + std::to_string(fileSize) + " bytes)";
}

std::optional<std::string> HeaderProblem(const Elf64_Ehdr& h)
{
    if (h.e_ident[EI_MAG0] != ELFMAG0 || h.e_ident[EI_MAG1] != ELFMAG1 || h.e_ident[EI_MAG2] != ELFMAG2 ||
        h.e_ident[EI_MAG3] != ELFMAG3)
        return "not an ELF file";
    if (h.e_ident[EI_CLASS] != ELFCLASS64)
        return "not a 64-bit ELF file";
    if (h.e_ident[EI_DATA] != ELFDATA2LSB)
        return "not a little-endian ELF file";
    // Both the identification byte and the header's e_version field must hold the current version.
    if (h.e_ident[EI_VERSION] != EV_CURRENT || h.e_version != EV_CURRENT)
        return "unknown ELF version";
    if (h.e_machine != kThisMachine)
        return "built for another machine (ELF machine " + std::to_string(h.e_machine) + ")";
    if (h.e_type != ET_DYN)
        return "not a shared object (ELF type " + std::to_string(h.e_type) + ")";
    if (h.e_ehsize < sizeof(Elf64_Ehdr))
        return "corrupt ELF header: header size " + std::to_string(h.e_ehsize);
    if (h.e_phnum == 0)
        return "corrupt ELF header: no program headers";
    if (h.e_phentsize != sizeof(Elf64_Phdr))
        return "corrupt ELF header: program header size " + std::to_string(h.e_phentsize);
    // The section entry size only matters when a section table is present, as signalled by a
    // non-zero count or offset.
    if ((h.e_shnum != 0 || h.e_shoff != 0) && h.e_shentsize != sizeof(Elf64_Shdr))
        return "corrupt ELF header: section header size " + std::to_string(h.e_shentsize);
    return std::nullopt;
}

} // namespace

std::optional<std::string> ElfProblem(const std::string& path)
{
    const file_guard file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    // Open failures are left to dlopen, which reports them in its own error.
    if (file.fd < 0)
        return std::nullopt;
    struct stat status {};
    if (::fstat(file.fd, &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt; // the system loader names what it is
    const auto size = static_cast<std::uint64_t>(status.st_size);

    Elf64_Ehdr header{};
    // The size is checked first so that a short file gets a clearer message than a failed read
    // would give.
    if (size < sizeof header)
        return "truncated: " + std::to_string(size) + " bytes, shorter than an ELF header";
    if (!ReadAt(file.fd, &header, sizeof header, 0))
        return "cannot read the ELF header";
    if (auto problem = HeaderProblem(header))
        return problem;

    const auto phEnd = End(header.e_phoff, header.e_phnum, sizeof(Elf64_Phdr));
    // The table's end is checked against the file size before the vector is sized from e_phnum.
    if (!phEnd || *phEnd > size)
        return Truncated(size, "the program header table", phEnd);
    std::vector<Elf64_Phdr> segments(header.e_phnum);
    if (!ReadAt(file.fd, segments.data(), segments.size() * sizeof(Elf64_Phdr), header.e_phoff))
        return "cannot read the program headers";
    for (std::size_t i = 0; i < segments.size(); ++i) {
        // Each segment's file bytes, p_offset plus p_filesz, must end within the file.
        const auto end = End(segments[i].p_offset, 1, segments[i].p_filesz);
        if (!end || *end > size)
            return Truncated(size, "segment " + std::to_string(i), end);
    }

    // More sections than e_shnum holds: the count is the first section's size.
    std::uint64_t sectionCount = header.e_shnum;
    // When e_shnum is zero but a table is present, the count is read from the first section
    // header's sh_size.
    if (header.e_shoff != 0 && sectionCount == 0) {
        Elf64_Shdr first{};
        const auto firstEnd = End(header.e_shoff, 1, sizeof first);
        if (!firstEnd || *firstEnd > size)
            return Truncated(size, "the section header table", firstEnd);
        if (!ReadAt(file.fd, &first, sizeof first, header.e_shoff))
            return "cannot read the section headers";
        sectionCount = first.sh_size;
    }
    const auto shEnd = End(header.e_shoff, sectionCount, sizeof(Elf64_Shdr));
    // This is checked before allocating, so sectionCount times the entry size cannot exceed the
    // file's size.
    if (!shEnd || *shEnd > size)
        return Truncated(size, "the section header table", shEnd);
    std::vector<Elf64_Shdr> sections(sectionCount);
    if (sectionCount > 0 && !ReadAt(file.fd, sections.data(), sections.size() * sizeof(Elf64_Shdr), header.e_shoff))
        return "cannot read the section headers";
    for (std::size_t i = 0; i < sections.size(); ++i) {
        if (sections[i].sh_type == SHT_NOBITS)
            continue; // occupies no bytes of the file
        const auto end = End(sections[i].sh_offset, 1, sections[i].sh_size);
        if (!end || *end > size)
            return Truncated(size, "section " + std::to_string(i), end);
    }
    return std::nullopt;
}

} // namespace plenar_host
