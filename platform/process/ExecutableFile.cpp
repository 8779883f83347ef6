#include "platform/process/ExecutableFile.h"

#include <QFile>

#include <elf.h>

#include <cstddef>
#include <cstring>

namespace process {

namespace {

// The fields of an ELF header that say which machines run the file. e_type and e_machine sit
// at the same offsets in 32- and 64-bit headers.
struct Identity
{
    bool elf = false;
    unsigned char elfClass = 0;
    unsigned char byteOrder = 0;
    quint16 type = 0;
    quint16 machine = 0;
};

Identity identityOf(const QString &path)
{
    Identity id;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return id;
    const QByteArray head = file.read(sizeof(Elf64_Ehdr));
    if (head.size() < qsizetype(sizeof(Elf32_Ehdr)) ||
        std::memcmp(head.constData(), ELFMAG, SELFMAG) != 0)
        return id;
    const auto *raw = reinterpret_cast<const unsigned char *>(head.constData());
    id.elf = true;
    id.elfClass = raw[EI_CLASS];
    id.byteOrder = raw[EI_DATA];
    const auto half = [&](size_t offset) {
        return id.byteOrder == ELFDATA2MSB ? quint16((raw[offset] << 8) | raw[offset + 1])
                                           : quint16(raw[offset] | (raw[offset + 1] << 8));
    };
    id.type = half(offsetof(Elf64_Ehdr, e_type));
    id.machine = half(offsetof(Elf64_Ehdr, e_machine));
    return id;
}

} // namespace

bool IsExecutableForThisMachine(const QString &path, QString *reason)
{
    const auto fail = [reason](const QString &why) {
        if (reason)
            *reason = why;
        return false;
    };
    static const Identity self = identityOf(QStringLiteral("/proc/self/exe"));
    const Identity file = identityOf(path);
    if (!file.elf)
        return fail(QStringLiteral("não é um programa ELF"));
    if (!self.elf)
        return fail(QStringLiteral("o programa em execução não pôde ser lido"));
    if (file.elfClass != self.elfClass)
        return fail(file.elfClass == ELFCLASS32 ? QStringLiteral("programa de 32 bits")
                                                : QStringLiteral("classe ELF diferente"));
    if (file.byteOrder != self.byteOrder)
        return fail(QStringLiteral("ordem de bytes diferente"));
    if (file.machine != self.machine)
        return fail(
            QStringLiteral("feito para outro processador (máquina ELF %1)").arg(file.machine));
    if (file.type != ET_EXEC && file.type != ET_DYN)
        return fail(QStringLiteral("não é um executável"));
    return true;
}

} // namespace process
