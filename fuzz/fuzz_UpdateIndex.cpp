// The update site's index replies, and the versions they carry compared with each other.
#include "FuzzSupport.h"
#include "common/UpdateFiles.h"
#include "manager/HelperAtualizador.h"

// Parses one reply as both kinds of index and traps when two neighbouring accepted versions
// compare differently once swapped.
TEC_FUZZ_START

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString reply = QString::fromUtf8(fuzz::bytes(data, size));
    for (const UpdateKind kind : {UpdateKind::Tables, UpdateKind::Programs}) {
        QStringList rejected;
        const QList<UpdateEntry> entries = ParseUpdateReply(reply, kind, &rejected);
        for (qsizetype i = 1; i < entries.size(); ++i) {
            const int ab = CompareVersions(entries[i - 1].version, entries[i].version);
            const int ba = CompareVersions(entries[i].version, entries[i - 1].version);
            if ((ab < 0) != (ba > 0) || (ab == 0) != (ba == 0))
                __builtin_trap();
        }
    }
    // Without a line break cut is -1, so left(-1) gives the whole reply, compared with an empty
    // text. These halves skip IsValidVersion, so CompareVersions also meets malformed versions.
    const qsizetype cut = reply.indexOf(QLatin1Char('\n'));
    (void)CompareVersions(reply.left(cut), cut < 0 ? QString() : reply.mid(cut + 1));
    return 0;
}
