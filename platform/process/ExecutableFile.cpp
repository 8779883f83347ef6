/*
 * Reads the header and section table of an ELF file and decides whether a program matches the one
 * now running. The constructor of ElfFile checks the magic bytes and keeps the few header fields
 * the getters return; section() reads the full header again, then the section table and the name
 * table. These reads go through readAt, which yields nothing when the file does not hold the whole
 * range. IsExecutableForThisMachine builds one ElfFile for /proc/self/exe and one for the given
 * path and compares their fields.
 */
#include "platform/process/ExecutableFile.h"

#include <QFile>
#include <QtEndian>

#include <elf.h>

#include <cstddef>
#include <cstring>

namespace process {

namespace {

constexpr unsigned char kNativeOrder =
    QSysInfo::ByteOrder == QSysInfo::LittleEndian ? ELFDATA2LSB : ELFDATA2MSB;

// `length` bytes at `offset`, or nothing when the file does not hold them all.
std::optional<QByteArray> readAt(QFile &file, quint64 offset, quint64 length)
{
    // Compares by subtraction because offset + length could wrap around: in a file of 100 bytes,
    // offset 90 leaves 10, so a length of 11 is refused. The first test keeps the subtraction from
    // going below zero.
    if (offset > quint64(file.size()) || length > quint64(file.size()) - offset ||
        !file.seek(qint64(offset)))
        return {};
    QByteArray bytes = file.read(qint64(length));
    if (quint64(bytes.size()) != length)
        return {};
    return bytes;
}

// Copies instead of casting the pointer, since the bytes need not be aligned for T. The caller
// makes sure that sizeof(T) bytes lie at `at`.
template <typename T> T copyOf(const QByteArray &bytes, qsizetype at = 0)
{
    T value;
    std::memcpy(&value, bytes.constData() + at, sizeof value);
    return value;
}

} // namespace

ElfFile::ElfFile(QFile &file) : m_file(file)
{
    // The 32-bit header is the shorter one, 52 bytes against 64, so this read serves both classes.
    const std::optional<QByteArray> head = readAt(file, 0, sizeof(Elf32_Ehdr));
    if (!head || std::memcmp(head->constData(), ELFMAG, SELFMAG) != 0)
        return;
    const auto *raw = reinterpret_cast<const unsigned char *>(head->constData());
    m_elf = true;
    m_class = raw[EI_CLASS];
    m_byteOrder = raw[EI_DATA];
    // e_type and e_machine sit at the same offsets in 32- and 64-bit headers.
    const auto half = [&](std::size_t offset) {
        return m_byteOrder == ELFDATA2MSB ? qFromBigEndian<quint16>(raw + offset)
                                          : qFromLittleEndian<quint16>(raw + offset);
    };
    m_type = half(offsetof(Elf64_Ehdr, e_type));
    m_machine = half(offsetof(Elf64_Ehdr, e_machine));
}

std::optional<std::pair<qint64, qint64>> ElfFile::section(QByteArrayView name) const
{
    if (!m_elf || m_class != ELFCLASS64 || m_byteOrder != kNativeOrder)
        return {};
    const std::optional<QByteArray> head = readAt(m_file, 0, sizeof(Elf64_Ehdr));
    if (!head)
        return {};
    const auto header = copyOf<Elf64_Ehdr>(*head);
    // entry() below steps by sizeof(Elf64_Shdr) and must find the name table inside the section
    // table. A file without sections stops here too, as 0 >= 0.
    if (header.e_shentsize != sizeof(Elf64_Shdr) || header.e_shstrndx >= header.e_shnum)
        return {};
    const std::optional<QByteArray> table =
        readAt(m_file, header.e_shoff, quint64(header.e_shnum) * sizeof(Elf64_Shdr));
    if (!table)
        return {};
    const auto entry = [&](unsigned index) {
        return copyOf<Elf64_Shdr>(*table, qsizetype(index * sizeof(Elf64_Shdr)));
    };
    const Elf64_Shdr namesHeader = entry(header.e_shstrndx);
    const std::optional<QByteArray> names =
        readAt(m_file, namesHeader.sh_offset, namesHeader.sh_size);
    if (!names)
        return {};
    const quint64 size = quint64(m_file.size());
    for (unsigned i = 0; i < header.e_shnum; ++i) {
        const Elf64_Shdr s = entry(i);
        // A section that passes lies wholly within the file, so the sum returned below cannot
        // overflow.
        if (s.sh_type != SHT_PROGBITS || s.sh_name >= quint64(names->size()) ||
            s.sh_offset > size || s.sh_size > size - s.sh_offset)
            continue;
        const char *text = names->constData() + s.sh_name;
        // The name ends at its NUL or at the end of the name table, whichever comes first.
        if (QByteArrayView(text, qstrnlen(text, uint(names->size() - qsizetype(s.sh_name)))) ==
            name)
            return std::pair{qint64(s.sh_offset), qint64(s.sh_offset + s.sh_size)};
    }
    return {};
}

bool IsExecutableForThisMachine(const QString &path, QString *reason)
{
    const auto fail = [reason](const QString &why) {
        if (reason)
            *reason = why;
        return false;
    };
    QFile selfFile(QStringLiteral("/proc/self/exe"));
    QFile file(path);
    if (!selfFile.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("o programa em execução não pôde ser lido"));
    const ElfFile self(selfFile);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("não é um programa ELF"));
    const ElfFile elf(file);
    if (!elf.isElf())
        return fail(QStringLiteral("não é um programa ELF"));
    if (!self.isElf())
        return fail(QStringLiteral("o programa em execução não pôde ser lido"));
    if (elf.elfClass() != self.elfClass())
        return fail(elf.elfClass() == ELFCLASS32 ? QStringLiteral("programa de 32 bits")
                                                 : QStringLiteral("classe ELF diferente"));
    if (elf.byteOrder() != self.byteOrder())
        return fail(QStringLiteral("ordem de bytes diferente"));
    if (elf.machine() != self.machine())
        return fail(
            QStringLiteral("feito para outro processador (máquina ELF %1)").arg(elf.machine()));
    // Position-independent executables carry ET_DYN, so both types pass; object files (ET_REL) and
    // core dumps (ET_CORE) do not.
    if (elf.type() != ET_EXEC && elf.type() != ET_DYN)
        return fail(QStringLiteral("não é um executável"));
    return true;
}

} // namespace process
