#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>
#include <utility>

class QFile;

namespace process {

// What the header of an ELF file says and where its sections lie, read with plain reads of an
// open file. Nothing is mapped into memory: a mapped file that someone else shortens meanwhile
// (an installer rewriting a program on a shared folder) ends the reading program.
class ElfFile
{
public:
    // Reads the header; `file` must be open for reading and outlive this object.
    explicit ElfFile(QFile &file);

    bool isElf() const { return m_elf; }
    unsigned char elfClass() const { return m_class; }
    unsigned char byteOrder() const { return m_byteOrder; }
    quint16 type() const { return m_type; }
    quint16 machine() const { return m_machine; }

    // Where the section of that name lies in the file, [begin, end), for a 64-bit file in this
    // machine's byte order whose tables fit in the file; nothing otherwise.
    std::optional<std::pair<qint64, qint64>> section(QByteArrayView name) const;

private:
    QFile &m_file;
    bool m_elf = false;
    unsigned char m_class = 0;
    unsigned char m_byteOrder = 0;
    quint16 m_type = 0;
    quint16 m_machine = 0;
};

// Whether `path` is an ELF program this machine runs: an executable (or position-independent
// executable) of the same class, byte order and machine as the running program. When it is not,
// `reason` (if given) says what is wrong, for a log.
bool IsExecutableForThisMachine(const QString &path, QString *reason = nullptr);

} // namespace process
